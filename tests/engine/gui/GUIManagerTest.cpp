/*
 * Checks the GUI manager: that each factory files its widget in the list of its kind, how destroy
 * calls treat null or wrong-kind widgets and children, slot reuse, depths and visibility of a
 * console-style window and its edit line, the mapping of system cursor pixels onto the virtual
 * screen, and, on the GL backend, where window pictures and printed text land in the captured
 * pixels. The pixel tests draw a frame over black and probe a few pixels just inside and outside
 * each expected rectangle, allowing a small per-channel difference.
 */
#include "engine/gui/GUIManager.h"

#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/engine/gui/GUISceneFixture.h"
#include "tests/support/DisplayLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Brassmoth;
using namespace GUITest;

namespace {

// Each test gets its own recording driver, scene and manager; the members are declared in
// construction order, since the scene needs the driver and the manager reference needs the scene.
class GUIManagerTest : public ::testing::Test {
protected:
    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver};
    GUIManager& gui = *scene.gui;
};

}  // namespace

TEST_F(GUIManagerTest, EveryFactoryFillsTheListOfItsKind)
{
    // One template model serves as the look of every model-based widget; the test owns and frees
    // it.
    std::unique_ptr<Model> look(scene.models->CreateSelfMadeTemplate(0xC11, 4, 4, 1, nullptr, gui.GetCamera()));
    const Vector2 at(10.0f, 10.0f), size(20.0f, 20.0f);
    GUIWindow* quad = gui.CreateWindow(1, at, size, nullptr, nullptr, Vector2(1.0f, 1.0f));
    // The model file does not exist, and the window is a child of quad.
    GUIWindow* fromFile = gui.CreateModelWindow(1 | 2, at, size, "ui\\missing_frame.mlf", quad);
    GUIWindow* fromModel = gui.CreateWindowFromModel(1, at, size, look.get(), nullptr);
    GUIButton* button = gui.CreateButton(1, at, size, look.get(), nullptr);
    GUICheckBox* checkBox = gui.CreateCheckBox(1, at, size, look.get(), nullptr);
    GUIScroll* scroll = gui.CreateScroll(1, at, size, look.get(), 0, Vector2(), Vector2(10.0f, 0.0f), 4, nullptr);
    GUIEditBox* editBox = gui.CreateEditBox(1, at, size, nullptr, 0, Vector4(1, 1, 1, 1), Vector2(), 10, 100.0f,
                                            100.0f, u'|', nullptr);
    GUICursor* cursor = gui.CreateCursor(nullptr, 32.0f);
    GUICursor* copyCursor = gui.CreateDefaultCursor(look.get());

    // Only the three plain windows are in the window list; buttons, check boxes, scrolls and edit
    // boxes each go only in their own lists.
    EXPECT_EQ(gui.GetWindows().GetCount(), 3u);
    EXPECT_EQ(gui.GetButtons().GetCount(), 1u);
    EXPECT_EQ(gui.GetCheckBoxes().GetCount(), 1u);
    EXPECT_EQ(gui.GetScrolls().GetCount(), 1u);
    EXPECT_EQ(gui.GetEditBoxes().GetCount(), 1u);
    // The manager keeps a default cursor, so two created here make three.
    EXPECT_EQ(gui.GetCursors().GetCount(), 3u) << "the two made here and the default";
    EXPECT_EQ(gui.GetRadioButtons().GetCount(), 0u);
    EXPECT_EQ(gui.GetSliders().GetCount(), 0u);

    Model* fileModel = fromFile->GetModel();
    // A model file that cannot be read still yields a box model instead of a null model.
    ASSERT_NE(fileModel, nullptr) << "a model file that cannot be read gives a box";
    EXPECT_TRUE(fileModel->HasFlags(ModelFlag::DrawLast | ModelFlag::FixedSortDistance | ModelFlag::Visible));
    EXPECT_FALSE(fileModel->GetFlags() & (ModelFlag::ZTest | ModelFlag::Lighting));
    // The depth of -15.01 is read as it stands for a 1 | 2 window that is a child of quad.
    EXPECT_FLOAT_EQ(fromFile->GetDepth(), -15.01f);
    EXPECT_NE(fromModel->GetModel(), look.get()) << "a window draws a copy of the model";
    EXPECT_TRUE(quad->GetModel()->HasFlags(0xC11));
    EXPECT_FALSE(quad->GetModel()->HasFlags(ModelFlag::Colored));
    EXPECT_TRUE(fromFile->GetModel()->HasFlags(ModelFlag::Colored));

    scene.Frame();
    // A button passed to DestroyWindow and a null passed to DestroyButton both leave the button
    // list as it was.
    gui.DestroyWindow(button);
    gui.DestroyButton(nullptr);
    EXPECT_EQ(gui.GetButtons().GetCount(), 1u) << "a widget of another list is not destroyed";
    gui.DestroyButton(button);
    gui.DestroyCheckBox(checkBox);
    gui.DestroyScroll(scroll);
    gui.DestroyEditBox(editBox);
    gui.DestroyCursor(cursor);
    gui.DestroyCursor(copyCursor);
    // Destroying quad detaches its child fromFile, which stays in the window list, so two windows
    // remain.
    gui.DestroyWindow(quad);
    EXPECT_EQ(fromFile->GetParent(), nullptr);
    EXPECT_EQ(gui.GetButtons().GetCount() + gui.GetCheckBoxes().GetCount() + gui.GetScrolls().GetCount() +
                  gui.GetEditBoxes().GetCount(),
              0u);
    // The default cursor survives the destruction of both cursors made here.
    EXPECT_EQ(gui.GetCursors().GetCount(), 1u);
    EXPECT_EQ(gui.GetWindows().GetCount(), 2u);
    // A last frame runs with the survivors, after the destroyed widgets have been removed.
    scene.Frame();
}

TEST_F(GUIManagerTest, ANewWidgetTakesTheSlotOfADestroyedOne)
{
    GUIButton* buttons[3];
    for (GUIButton*& button : buttons)
        button = gui.CreateButton(1, Vector2(), Vector2(1.0f, 1.0f), nullptr, nullptr);
    // Destroying the middle button frees slot 1 without shrinking the slot list.
    gui.DestroyButton(buttons[1]);
    GUIButton* fresh = gui.CreateButton(1, Vector2(), Vector2(1.0f, 1.0f), nullptr, nullptr);
    ASSERT_EQ(gui.GetButtons().GetSlots().size(), 3u);
    // The new button fills the freed slot 1, so the list stays at three slots instead of growing
    // to four.
    EXPECT_EQ(gui.GetButtons().GetSlots()[1], fresh);
}

TEST_F(GUIManagerTest, TheConsoleWindowAndLineStandWhereTheConsolePutsThem)
{
    gui.SetScreenSize(800.0f, 600.0f);
    EXPECT_FLOAT_EQ(gui.GetScreenWidth(), 800.0f);
    EXPECT_FLOAT_EQ(gui.GetScreenHeight(), 600.0f);
    // Flags 18 leave the window hidden, and its depth is -30.
    GUIWindow* console = gui.CreateWindow(18, Vector2(0.0f, 600.0f), Vector2(800.0f, 600.0f), nullptr, nullptr,
                                          Vector2(1.0f, 1.0f));
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FLOAT_EQ(console->GetDepth(), -30.0f);
    GUIEditBox* line = gui.CreateEditBox(1, Vector2(20.0f, 30.0f), Vector2(), nullptr, 0, Vector4(0, 0, 1, 1),
                                         Vector2(), 255, 3200.0f, 780.0f, u'_', console);
    EXPECT_FLOAT_EQ(line->GetDepth(), -30.01f);
    line->SetText(u"exit");
    EXPECT_EQ(line->GetText(), u"exit");
    console->AddFlags(1);
    // Adding 1 to the console's flags makes its child line report as visible too.
    EXPECT_TRUE(line->IsVisible());
}

TEST(GUICursorMapping, SystemCursorPixelsMapToTheVirtualScreen)
{
    TestSupport::DisplayLock lock;
    Platform::D3D7::RecordingDriver driver;
    // A 1024 x 768 window holds a virtual screen of 800 x 600.
    GUIScene scene{&driver, nullptr, 1024, 768};
    GUIManager& gui = *scene.gui;
    gui.SetScreenSize(800.0f, 600.0f);
    // Each case gives the virtual screen size, a system cursor pixel and the expected virtual
    // cursor position.
    struct Case {
        float screenWidth, screenHeight;
        Vector2 pixel;
        Vector2 expected;
    } cases[] = {
        {800, 600, {1023, 0}, {799.22f, 599.22f}},
        {800, 600, {0, 767}, {0.0f, 0.0f}},
        {800, 600, {512, 0}, {400.0f, 599.22f}},
        {400, 300, {512, 0}, {200.0f, 299.61f}},
    };
    for (const Case& c : cases) {
        gui.SetScreenSize(c.screenWidth, c.screenHeight);
        scene.controls->SetCursorPosition(c.pixel);
        // The cursor position is read by the GUI's input pass, so a frame must run before the
        // result is checked.
        scene.Frame();
        EXPECT_NEAR(gui.GetCursorPosition().x, c.expected.x, 0.01f) << c.pixel.x << ", " << c.pixel.y;
        EXPECT_NEAR(gui.GetCursorPosition().y, c.expected.y, 0.01f) << c.pixel.x << ", " << c.pixel.y;
    }

    GUICursor* drawn = gui.CreateCursor(nullptr, 32.0f);
    Model* model = drawn->GetModel();
    EXPECT_TRUE(model->HasFlags(0x48C11));
    EXPECT_FLOAT_EQ(model->GetSortBias(), -30.1f);
    const Vertex* v = reinterpret_cast<const Vertex*>(model->GetVertexBuffer()->GetMemory());
    // With a 32-unit cursor, vertex 0 sits at (32, -32), so the picture hangs below and to the
    // right of the hot spot.
    EXPECT_FLOAT_EQ(v[0].position.x, 32.0f);
    EXPECT_FLOAT_EQ(v[0].position.y, -32.0f) << "the picture hangs below the hot spot";
    EXPECT_FLOAT_EQ(v[3].u, 0.0f);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f);
    scene.Frame();
    EXPECT_FALSE(model->HasFlags(ModelFlag::Visible)) << "a hidden cursor draws nothing";
    // After the last case the screen is 400 x 300 and the pixel is (512, 0), so the cursor follows
    // to x 200.
    EXPECT_NEAR(drawn->GetPosition().x, 200.0f, 0.01f) << "but follows the mouse";
    drawn->visible = true;
    scene.Frame();
    EXPECT_TRUE(model->HasFlags(ModelFlag::Visible));
    // Elements 3 and 7 of the world matrix hold the cursor's translation, which equals its virtual
    // position (200, 299.61).
    EXPECT_NEAR(model->WorldMatrix()[3], 200.0f, 0.01f);
    EXPECT_NEAR(model->WorldMatrix()[7], 299.61f, 0.01f);
}

namespace {

using Rgb = SceneTest::Scene::Rgb;
using SceneTest::Scene;

// Allows up to 8 per channel by default so that filtering and rounding of drawn colours do not
// fail a probe.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Formats a colour for failure messages.
std::string Text(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A GUI on the GL backend whose virtual screen is its 640 x 480 pixels.
class GUIPixelTest : public ::testing::Test {
protected:
    // A flat 8 x 8 picture saved as data\<name>.
    void WritePicture(const std::string& name, const Vector4& color)
    {
        // An 8 x 8, 24-bit picture filled with one colour, so any texel sampled gives that colour.
        Image picture;
        picture.Create(&scene.log, 8, 8, 24);
        picture.Fill(color);
        // The name is given relative to the data folder with a backslash separator.
        ASSERT_TRUE(picture.SaveBmp(&scene.files, "data\\" + name));
    }

    void Frame(Image& image)
    {
        // The clear colour is opaque black, so any pixel nothing covers reads (0, 0, 0).
        scene.renderSystem->SetClearColor(Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        scene.Frame();
        scene.renderSystem->CaptureScreen(image);
    }

    // A null driver selects the GL backend on a real window; the virtual screen matches its 640 x
    // 480 pixels.
    GUIScene scene{nullptr};
    GUIManager& gui = *scene.gui;
};

}  // namespace

TEST_F(GUIPixelTest, ATexturedWindowCoversItsRectangle)
{
    WritePicture("ui\\green.bmp", Vector4(0.0f, 0.8f, 0.0f, 1.0f));
    const ShaderDescriptor material(false, "ui\\green.bmp", "", true);
    // The parent has zero size and serves only to move its child by (40, 60).
    GUIWindow* parent = gui.CreateWindowFromModel(1, Vector2(40.0f, 60.0f), Vector2(), nullptr, nullptr);
    // The child sits at (40 + 60, 60 + 40) = (100, 100) and is 200 x 100, so it covers x 100 to
    // 300 and y 100 to 200.
    gui.CreateWindow(1, Vector2(60.0f, 40.0f), Vector2(200.0f, 100.0f), &material, parent, Vector2(1.0f, 1.0f));
    Image image;
    Frame(image);
    ASSERT_EQ(image.GetWidth(), 640u);
    // 0.8 of 255 is 204 in the green channel.
    const Rgb green{0, 204, 0}, black{0, 0, 0};
    struct Probe {
        std::uint32_t x, y;
        Rgb expected;
    } probes[] = {
        {103, 103, green}, {297, 197, green}, {200, 150, green}, {97, 150, black},
        {303, 150, black}, {200, 97, black},  {200, 203, black}, {10, 10, black},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(Scene::PixelOf(image, p.x, p.y), p.expected))
            << p.x << ", " << p.y << ": " << Text(Scene::PixelOf(image, p.x, p.y));
    // Loading the picture and drawing must log no errors.
    EXPECT_EQ(scene.ErrorCount(), 0);
}
// The screen extents of a window's model are GUI units: scaled by the render
// target's size over the virtual screen's they bound the drawn pixels.
TEST_F(GUIPixelTest, AWindowModelsScreenExtentsBoundItsPixels)
{
    // The virtual screen is now 800 x 600 units while the render target keeps its 640 x 480
    // pixels.
    gui.SetScreenSize(800.0f, 600.0f);
    WritePicture("ui\\green.bmp", Vector4(0.0f, 0.8f, 0.0f, 1.0f));
    const ShaderDescriptor material(false, "ui\\green.bmp", "", true);
    GUIWindow* parent = gui.CreateWindowFromModel(1, Vector2(40.0f, 60.0f), Vector2(), nullptr, nullptr);
    // The window spans (40 + 60, 60 + 90) = (100, 150) to (400, 300) in GUI units.
    GUIWindow* window = gui.CreateWindow(1, Vector2(60.0f, 90.0f), Vector2(300.0f, 150.0f), &material, parent,
                                         Vector2(1.0f, 1.0f));
    Image image;
    Frame(image);
    const BoundingBox& box = window->GetModel()->GetBox();
    const Vector2 low = box.GetScreenMin(), high = box.GetScreenMax();
    EXPECT_NEAR(low.x, 100.0f, 1e-3f);
    EXPECT_NEAR(low.y, 150.0f, 1e-3f);
    EXPECT_NEAR(high.x, 400.0f, 1e-3f);
    EXPECT_NEAR(high.y, 300.0f, 1e-3f);

    const RenderSystem& renderSystem = *scene.renderSystem;
    ASSERT_EQ(renderSystem.GetRenderTargetWidth(), 640u);
    ASSERT_EQ(renderSystem.GetRenderTargetHeight(), 480u);
    // Each GUI unit is 640 / 800 = 0.8 pixels across and 480 / 600 = 0.8 down, so the box maps to
    // pixels 80 to 320 and 120 to 240.
    const float toPixelsX = static_cast<float>(renderSystem.GetRenderTargetWidth()) / 800.0f;
    const float toPixelsY = static_cast<float>(renderSystem.GetRenderTargetHeight()) / 600.0f;
    const float x0 = low.x * toPixelsX, y0 = low.y * toPixelsY, x1 = high.x * toPixelsX, y1 = high.y * toPixelsY;
    const float midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
    const Rgb green{0, 204, 0}, black{0, 0, 0};
    struct Probe {
        float x, y;
        Rgb expected;
    } probes[] = {
        {x0 + 3, midY, green}, {x1 - 3, midY, green}, {midX, y0 + 3, green}, {midX, y1 - 3, green},
        {x0 - 3, midY, black}, {x1 + 3, midY, black}, {midX, y0 - 3, black}, {midX, y1 + 3, black},
    };
    for (const Probe& p : probes) {
        // Probe coordinates are truncated to whole pixels.
        const Rgb pixel = Scene::PixelOf(image, static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y));
        EXPECT_TRUE(Near(pixel, p.expected)) << p.x << ", " << p.y << ": " << Text(pixel);
    }
}

TEST_F(GUIPixelTest, PrintedTextLiesWhereTheLayoutPutsIt)
{
    // A white picture lets the printed colour pass through as the glyph's colour.
    WritePicture("ui\\white.bmp", Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    scene.dir.Write("data/ui/fonts/block.fnt",
                    GUIFixtures::FontFile({{u'A', {0.0f, 0.0f, 1.0f, 1.0f, 1.0f}}, {u'B', {0.0f, 0.0f, 1.0f, 1.0f, 0.5f}}}));
    // The font is loaded as id 0, the id both PrintText calls below use.
    GUIFont* font = gui.GetFontManager()->LoadFont(0, ShaderDescriptor(false, "ui\\white.bmp", "", true),
                                                   "data\\ui\\fonts\\block.fnt");
    font->size = 20.0f;
    GUIWindow* window = gui.CreateWindowFromModel(1, Vector2(100.0f, 100.0f), Vector2(300.0f, 50.0f), nullptr, nullptr);
    // "A A" from (110, 110): A over x 110-130, a space to 150, A over 150-170.
    // "BA" right-aligned at the top: a line 30 wide and 20 high ending at
    // (400, 150): B over x 370-380, A over 380-400, y 130-150.
    window->PrintText(0, 0, Vector2(10.0f, 10.0f), Vector4(1.0f, 0.0f, 0.0f, 1.0f), u"A A");
    window->PrintText(8 | 16, 0, Vector2(), Vector4(0.0f, 0.0f, 1.0f, 1.0f), u"BA");
    Image image;
    Frame(image);
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    struct Probe {
        std::uint32_t x, y;
        Rgb expected;
    } probes[] = {
        {113, 113, red},   {127, 127, red},   {140, 120, black}, {153, 113, red},   {167, 127, red},
        {173, 120, black}, {120, 133, black}, {120, 107, black}, {375, 140, blue},  {392, 133, blue},
        {367, 125, black}, {385, 127, black}, {403, 140, black},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(Scene::PixelOf(image, p.x, p.y), p.expected))
            << p.x << ", " << p.y << ": " << Text(Scene::PixelOf(image, p.x, p.y));
    // Loading the font and picture and drawing must log no errors.
    EXPECT_EQ(scene.ErrorCount(), 0);
}
