/*
 * Checks GUI windows built by a GUI scene over a recording driver. The tests cover how flags set
 * depth and visibility, how children sit in front of their parents and share their visibility, and
 * how hit-testing and destroying a parent behave. They also cover the vertices and world matrix a
 * window's quad gets, and how its queued texts are emptied each frame. Windows come from the
 * fixture's Quad helper or straight from the manager, and their state is read back from the window
 * and its model.
 */
#include "engine/gui/GUIWindow.h"

#include "engine/render/Model.h"
#include "engine/render/VertexBuffer.h"
#include "tests/engine/gui/GUISceneFixture.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace GUITest;

namespace {

class GUIWindowTest : public ::testing::Test {
protected:
    GUIWindow* Quad(std::uint32_t flags, GUIWindow* parent = nullptr, const Vector2& position = Vector2(),
                    const Vector2& size = Vector2(10.0f, 10.0f))
    {
        // The last argument sets the quad's largest u and v: (1, 1) here, (0.5, 0.25) in the
        // render test.
        return gui.CreateWindow(flags, position, size, nullptr, parent, Vector2(1.0f, 1.0f));
    }

    // Declared before scene and gui, which are built on it in that order.
    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver};
    GUIManager& gui = *scene.gui;
};

}  // namespace

TEST_F(GUIWindowTest, TopLevelDepthComesFromTheFirstDepthClassFlag)
{
    struct Case {
        std::uint32_t flags;
        float depth;
    } cases[] = {{0, -15.0f}, {1, -15.0f}, {4, -10.0f}, {8, -20.0f}, {16, -30.0f}, {4 | 16, -10.0f}, {8 | 16, -20.0f}};
    for (const Case& c : cases) {
        GUIWindow* window = Quad(c.flags);
        EXPECT_FLOAT_EQ(window->GetDepth(), c.depth) << c.flags;
        EXPECT_FLOAT_EQ(window->GetModel()->GetSortBias(), c.depth) << c.flags;
        gui.DestroyWindow(window);
    }
}

TEST_F(GUIWindowTest, FlagsAreAddedAndRemovedOnlyAsAWhole)
{
    GUIWindow* window = Quad(1);
    window->AddFlags(1 | 4);
    EXPECT_EQ(window->GetFlags(), 1u) << "bit 1 was already set, so 4 is not added";
    // With bit 1 already present the whole mask is refused, so 4 changes neither the flags nor the
    // depth.
    EXPECT_FLOAT_EQ(window->GetDepth(), -15.0f);

    GUIWindow* classed = Quad(4 | 8);
    EXPECT_FLOAT_EQ(classed->GetDepth(), -10.0f);
    classed->RemoveFlags(4);
    EXPECT_EQ(classed->GetFlags(), 8u);
    EXPECT_FLOAT_EQ(classed->GetDepth(), -15.0f) << "removing a depth class gives -15, not the next class";
    // Neither 4 nor 1 is set, so nothing is removed.
    classed->RemoveFlags(4 | 1);
    EXPECT_EQ(classed->GetFlags(), 8u);
    classed->AddFlags(16);
    // The flags are now 8 | 16. Adding recomputes the depth from the lowest class, 8, while the
    // removal above gave -15.
    EXPECT_FLOAT_EQ(classed->GetDepth(), -20.0f);
}

TEST_F(GUIWindowTest, ChildrenStandInFrontOfTheirParentByLayer)
{
    GUIWindow* parent = Quad(1 | 8);
    GUIWindow* child = Quad(1 | 16, parent);
    EXPECT_EQ(child->GetFlags(), 1u) << "attaching clears the depth classes";
    // A child's depth is its parent's minus 0.01 per layer, so the default layer gives -20 - 0.01
    // = -20.01.
    EXPECT_FLOAT_EQ(child->GetDepth(), -20.01f);
    GUIWindow* grandchild = Quad(1, child);
    child->SetLayer(3);
    // At layer 3 the child is at -20 - 3 × 0.01 = -20.03, and the grandchild, one default layer
    // further in front, is at -20.04.
    EXPECT_FLOAT_EQ(child->GetDepth(), -20.03f);
    EXPECT_FLOAT_EQ(child->GetModel()->GetSortBias(), -20.03f);
    EXPECT_FLOAT_EQ(grandchild->GetDepth(), -20.04f) << "the subtree follows";
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    EXPECT_EQ(parent->GetChildren()[0], child);
}

TEST_F(GUIWindowTest, AHiddenParentHidesItsWholeSubtree)
{
    GUIWindow* parent = Quad(0);
    GUIWindow* child = Quad(1, parent);
    GUIWindow* grandchild = Quad(1, child);
    // Bit 1 makes a window visible only if every ancestor also has it, and the model's Visible
    // flag follows.
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(grandchild->GetModel()->HasFlags(ModelFlag::Visible));
    parent->AddFlags(1);
    EXPECT_TRUE(grandchild->IsVisible());
    EXPECT_TRUE(grandchild->GetModel()->HasFlags(ModelFlag::Visible));
    child->RemoveFlags(1);
    EXPECT_FALSE(grandchild->IsVisible());
    EXPECT_TRUE(parent->IsVisible());
    parent->RemoveFlags(1);
    child->AddFlags(1);
    EXPECT_FALSE(child->IsVisible()) << "showing a window under a hidden parent leaves it hidden";
}

TEST_F(GUIWindowTest, HitTestIsStrictOnEveryEdgeAndUsesTheHitRectangle)
{
    GUIWindow* parent = Quad(1, nullptr, Vector2(100.0f, 50.0f));
    GUIWindow* window = Quad(1, parent, Vector2(10.0f, 20.0f), Vector2(40.0f, 30.0f));
    // The quad spans (110, 70) to (150, 100): the parent's position plus the window's own, plus
    // its size. Points on any edge are not hovered.
    struct Case {
        Vector2 cursor;
        bool hovered;
    } cases[] = {
        {{111.0f, 71.0f}, true},  {{149.9f, 99.9f}, true},  {{110.0f, 80.0f}, false},
        {{150.0f, 80.0f}, false}, {{130.0f, 70.0f}, false}, {{130.0f, 100.0f}, false},
    };
    for (const Case& c : cases) {
        // ProcessInput returns true while the window is visible and false once its parent is
        // hidden below.
        EXPECT_TRUE(window->ProcessInput(c.cursor, false, false));
        EXPECT_EQ(window->IsHovered(), c.hovered) << c.cursor.x << ", " << c.cursor.y;
    }
    window->hasHitRect = true;
    window->hitRectOffset = Vector2(-10.0f, -10.0f);
    // The hit rectangle is placed from the absolute position, at (100, 60) to (105, 65). So (102,
    // 62) hits, and (111, 71), inside the quad but outside this rectangle, does not.
    window->hitRectSize = Vector2(5.0f, 5.0f);
    window->ProcessInput(Vector2(102.0f, 62.0f), false, false);
    EXPECT_TRUE(window->IsHovered());
    window->ProcessInput(Vector2(111.0f, 71.0f), false, false);
    EXPECT_FALSE(window->IsHovered());

    // Hovers first, so the call after hiding shows the hover being cleared.
    window->ProcessInput(Vector2(102.0f, 62.0f), false, false);
    parent->RemoveFlags(1);
    EXPECT_FALSE(window->ProcessInput(Vector2(102.0f, 62.0f), false, false));
    EXPECT_FALSE(window->IsHovered());
}

TEST_F(GUIWindowTest, DestroyingAParentLeavesItsChildrenTopLevel)
{
    GUIWindow* parent = Quad(1 | 16);
    GUIWindow* child = Quad(1, parent, Vector2(5.0f, 5.0f));
    GUIWindow* hiddenChild = Quad(0, parent);
    GUIWindow* grandchild = Quad(1, child);
    parent->RemoveFlags(1);
    ASSERT_FALSE(child->IsVisible());
    gui.DestroyWindow(parent);
    // The children become top-level at the classless depth of -15, and visible again unless their
    // own bit 1 is clear.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FLOAT_EQ(child->GetDepth(), -15.0f);
    EXPECT_FLOAT_EQ(child->GetModel()->GetSortBias(), -15.0f);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_FALSE(hiddenChild->IsVisible());
    EXPECT_FLOAT_EQ(grandchild->GetDepth(), -15.01f) << "grandchildren stay with their parent";
    EXPECT_TRUE(grandchild->IsVisible());
    EXPECT_EQ(child->GetAbsolutePosition().x, 5.0f);
}

TEST_F(GUIWindowTest, RenderPlacesTheQuadAtItsAbsolutePositionAndSize)
{
    GUIWindow* parent = Quad(1, nullptr, Vector2(100.0f, 50.0f));
    GUIWindow* window = gui.CreateWindow(1 | 2, Vector2(10.0f, 20.0f), Vector2(40.0f, 30.0f), nullptr, parent,
                                         Vector2(0.5f, 0.25f));
    VertexBuffer* vertices = window->GetModel()->GetVertexBuffer();
    // Flag 2 gives the quad coloured vertices; the parent, made without it, reports white below.
    ASSERT_EQ(vertices->GetFormat(), static_cast<std::uint32_t>(VertexFormatColorVertex));
    const ColorVertex* v = reinterpret_cast<const ColorVertex*>(vertices->GetMemory());
    // The vertices form a unit quad with corners (1,0), (1,1), (0,0) and (0,1), and u and v run up
    // to the (0.5, 0.25) passed at creation.
    const float expected[4][4] = {{1, 0, 0.5f, 0}, {1, 1, 0.5f, 0.25f}, {0, 0, 0, 0}, {0, 1, 0, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].position.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }
    scene.Frame();
    // After a frame, the world matrix maps the unit quad onto (110, 70) to (150, 100): the
    // parent's (100, 50) plus the offset (10, 20), then the size (40, 30).
    const Vector3 low = window->GetModel()->WorldMatrix().MultiplyPoint(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 high = window->GetModel()->WorldMatrix().MultiplyPoint(Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(low.x, 110.0f);
    EXPECT_FLOAT_EQ(low.y, 70.0f);
    EXPECT_FLOAT_EQ(high.x, 150.0f);
    EXPECT_FLOAT_EQ(high.y, 100.0f);

    window->SetColor(Vector4(1.0f, 0.0f, 0.0f, 0.5f));
    // The alpha reads back only to within 0.01.
    EXPECT_NEAR(window->GetColor().w, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(parent->GetColor().w, 1.0f) << "a window without coloured vertices is white";
}

TEST_F(GUIWindowTest, TextQueuesEmptyEveryFrameAndReuseTheirRecords)
{
    GUIWindow* window = Quad(1);
    gui.GetTextManager()->SetText("GREETING_2", u"hello");
    for (int frame = 0; frame < 3; ++frame) {
        window->PrintText(0, 7, Vector2(), Vector4(1, 1, 1, 1), u"a");
        window->PrintText(0, 7, Vector2(), Vector4(1, 1, 1, 1), u"");
        // Looks up "GREETING_2" through the GUI manager's text table, case-blind; the unknown key
        // below prints "UNKNOWN".
        window->PrintTextByKey(0, 7, Vector2(), Vector4(1, 1, 1, 1), "greeting_", 2);
        window->PrintTextByKey(0, 7, Vector2(), Vector4(1, 1, 1, 1), "nowhere");
        EXPECT_EQ(window->GetTextCount(), 3u) << "an empty text queues nothing";
        scene.Frame();
        EXPECT_EQ(window->GetTextCount(), 0u);
    }
    EXPECT_EQ(window->GetTextRecords().size(), 3u) << "records are reused from frame to frame";
    EXPECT_EQ(window->GetTextRecords()[1]->text, u"hello");
    EXPECT_EQ(window->GetTextRecords()[2]->text, u"UNKNOWN");

    window->RemoveFlags(1);
    window->PrintText(0, 7, Vector2(), Vector4(1, 1, 1, 1), u"dropped");
    // Render returns false for an invisible window and discards its queued text.
    EXPECT_FALSE(window->Render());
    EXPECT_EQ(window->GetTextCount(), 0u) << "text on an invisible window is dropped";
}
