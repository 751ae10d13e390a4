/*
 * Checks a bitmap font loaded from a glyph file: its single batch model and prebuilt quad indices,
 * version checks on load, per-depth copies that windows' printed text fills each frame and that
 * are dropped after a frame with no text, the cap on glyphs per copy, per-line size overrides and
 * aligned placement inside a window or its text rectangle. The fixture writes a font file, loads
 * it as font 3 at size 10 and makes 200 x 40 windows. Frames run through the GUI scene, so text
 * printed before a frame is drawn in that frame.
 */
#include "engine/gui/GUIFont.h"

#include "engine/Error.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/engine/gui/GUISceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using namespace GUITest;
using namespace GUIFixtures;

namespace {

class GUIFontTest : public ::testing::Test {
protected:
    GUIFontTest()
    {
        // The file is written with forward slashes and loaded with a backslash path, so the lookup
        // must treat both separators alike.
        scene.dir.Write("data/ui/fonts/letters.fnt", FontFile(LetterGlyphs()));
        font = fonts.LoadFont(3, ShaderDescriptor(), "data\\ui\\fonts\\letters.fnt");
        font->size = 10.0f;
    }

    GUIWindow* Window(std::uint32_t flags, const Vector2& position = Vector2(100.0f, 50.0f))
    {
        // Every window here is 200 x 40 GUI units; only the flags and the top-left position vary.
        return gui.CreateWindow(flags, position, Vector2(200.0f, 40.0f), nullptr, nullptr, Vector2(1.0f, 1.0f));
    }

    // The lower-left corner of glyph quad i of a font's batch.
    static Vector2 QuadCorner(const GUIFont& copy, std::uint32_t quad)
    {
        // Each glyph is a quad of four vertices, so glyph i starts at vertex 4 * i; vertex 1 of a
        // quad is the corner read here, e.g. glyph 2 reads vertex 9.
        const ColorVertex* v = reinterpret_cast<const ColorVertex*>(copy.GetModel()->GetVertexBuffer()->GetMemory());
        return Vector2(v[quad * 4 + 1].position.x, v[quad * 4 + 1].position.y);
    }

    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver};
    GUIManager& gui = *scene.gui;
    GUIFontManager& fonts = *gui.GetFontManager();
    GUIFont* font = nullptr;
};

}  // namespace

TEST_F(GUIFontTest, ALoadedFontDrawsFromOneBatchModel)
{
    Model* model = font->GetModel();
    // The flag value and the depth of -9 are taken as they stand for the master font's model.
    EXPECT_EQ(model->GetFlags(), 0x248C29u);
    EXPECT_EQ(model->GetName(), "font_model");
    EXPECT_FLOAT_EQ(font->GetDepth(), -9.0f);
    // 4096 vertices make 1024 four-vertex quads, and 6144 indices are 1024 quads of six indices
    // each; the buffer is filled but its count stays 0 until glyphs are drawn.
    EXPECT_EQ(model->GetVertexBuffer()->GetVertexCount(), 4096u);
    IndexBuffer* indices = model->GetIndexBuffer();
    EXPECT_EQ(indices->GetCapacity(), 6144u);
    EXPECT_EQ(indices->GetIndexCount(), 0u);
    const std::uint16_t* index = reinterpret_cast<const std::uint16_t*>(indices->GetMemory());
    const std::uint16_t firstQuad[6] = {0, 1, 2, 2, 1, 3};
    // The last quad is quad 1023: its indices start at 1023 * 6 = 6138 and use vertices 1023 * 4 =
    // 4092 to 4095, in the same 0, 1, 2, 2, 1, 3 pattern as the first quad.
    const std::uint16_t lastQuad[6] = {4092, 4093, 4094, 4094, 4093, 4095};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(index[i], firstQuad[i]);
        EXPECT_EQ(index[6138 + i], lastQuad[i]);
    }
    EXPECT_EQ(fonts.GetFont(3), font);
    // Only id 3 was loaded, so any other id looks up as null.
    EXPECT_EQ(fonts.GetFont(4), nullptr);
    EXPECT_FLOAT_EQ(font->GetMaxWidth(), 1.0f);
}

TEST_F(GUIFontTest, ABadFontFileFailsOutOfLoadFont)
{
    // The extra argument writes format version 200, while the loader's current version is 201.
    scene.dir.Write("data/ui/fonts/old.fnt", FontFile(LetterGlyphs(), 200));
    try {
        fonts.LoadFont(5, ShaderDescriptor(), "data\\ui\\fonts\\old.fnt");
        ADD_FAILURE() << "an old font was loaded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetMessage(), "Incorrect \"data\\ui\\fonts\\old.fnt\" format version, current is 201");
    }
    // A failed load leaves id 5 empty rather than registering a half-read font.
    EXPECT_EQ(fonts.GetFont(5), nullptr);
}

TEST_F(GUIFontTest, WindowsAtOneDepthShareACopyThatGoesAfterAFrameWithoutText)
{
    // The two windows with flags 1 | 8 sit at one depth and so share a copy; the 1 | 16 window
    // gets a second copy at its own depth.
    GUIWindow* first = Window(1 | 8);
    GUIWindow* second = Window(1 | 8, Vector2(0.0f, 0.0f));
    GUIWindow* front = Window(1 | 16);
    first->PrintText(0, 3, Vector2(1.0f, 2.0f), Vector4(1, 1, 1, 1), u"AB");
    second->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), u"i");
    front->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), u"B");
    // Font 99 was never loaded, so this line adds nothing; the shared copy holds only the three
    // glyphs A, B and i.
    second->PrintText(0, 99, Vector2(), Vector4(1, 1, 1, 1), u"no such font");
    scene.Frame();
    ASSERT_EQ(fonts.GetDepthCopies().size(), 2u);
    GUIFont* shared = fonts.GetDepthCopies()[0];
    EXPECT_EQ(shared->GetMaster(), font);
    EXPECT_FLOAT_EQ(shared->GetDepth(), -20.005f);
    EXPECT_FLOAT_EQ(fonts.GetDepthCopies()[1]->GetDepth(), -30.005f);
    // Three glyphs at six indices each make 18 indices.
    EXPECT_EQ(shared->GetModel()->GetIndexBuffer()->GetIndexCount(), 18u) << "three glyphs drawn this frame";
    const Vector2 a = QuadCorner(*shared, 0), b = QuadCorner(*shared, 1), i = QuadCorner(*shared, 2);
    // Glyph A starts at the window's (100, 50) plus the print offset (1, 2), i.e. (101, 52).
    EXPECT_FLOAT_EQ(a.x, 101.0f);
    EXPECT_FLOAT_EQ(a.y, 52.0f);
    // At size 10, A advances 5 units, so B starts at 101 + 5 = 106.
    EXPECT_FLOAT_EQ(b.x, 106.0f);
    // The second window is at the origin, so its glyph starts at x 0 in the same shared batch.
    EXPECT_FLOAT_EQ(i.x, 0.0f);

    front->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), u"B");
    scene.Frame();
    // Only the front window printed in this frame, so the shared copy, which drew nothing, is
    // removed and the front copy moves to index 0.
    ASSERT_EQ(fonts.GetDepthCopies().size(), 1u) << "the copy that drew nothing is gone";
    EXPECT_FLOAT_EQ(fonts.GetDepthCopies()[0]->GetDepth(), -30.005f);
    scene.Frame();
    EXPECT_TRUE(fonts.GetDepthCopies().empty());
    // After a frame with no text at all, no copies remain and the master's batch is left empty.
    EXPECT_EQ(font->GetModel()->GetIndexBuffer()->GetIndexCount(), 0u);
}

TEST_F(GUIFontTest, A1025thGlyphAtOneDepthIsNotDrawn)
{
    GUIWindow* window = Window(1);
    GUIWindow* other = Window(1 | 4);
    // 1000 A plus 30 B make 1030 glyphs at one depth, 6 more than the 1024 quads a batch holds.
    window->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), std::u16string(1000, u'A'));
    window->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), std::u16string(30, u'B'));
    other->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), std::u16string(30, u'B'));
    // The frame is split by hand so the copies can be read after Render and before EndFrame.
    scene.BeginFrame();
    window->Render();
    other->Render();
    ASSERT_EQ(fonts.GetDepthCopies().size(), 2u);
    // The copy is capped at 1024 glyphs (6144 indices, a full buffer); the 30 glyphs of the other
    // window land in a separate copy.
    EXPECT_EQ(fonts.GetDepthCopies()[0]->GetGlyphCount(), 1024u);
    EXPECT_EQ(fonts.GetDepthCopies()[0]->GetModel()->GetIndexBuffer()->GetIndexCount(), 6144u);
    EXPECT_EQ(fonts.GetDepthCopies()[1]->GetGlyphCount(), 30u);
    scene.EndFrame();
}

TEST_F(GUIFontTest, ASizeGivenWithTheTextHoldsForThatLineOnly)
{
    GUIWindow* window = Window(1);
    // The trailing 20 sets this line's size to 20, so A's quad is 20 high and 10 wide, double its
    // size-10 width of 5.
    window->PrintText(0, 3, Vector2(), Vector4(1, 1, 1, 1), u"A", 0.0f, 20.0f);
    window->PrintText(0, 3, Vector2(0.0f, 30.0f), Vector4(1, 1, 1, 1), u"A");
    scene.BeginFrame();
    window->Render();
    const ColorVertex* v =
        reinterpret_cast<const ColorVertex*>(fonts.GetDepthCopies()[0]->GetModel()->GetVertexBuffer()->GetMemory());
    EXPECT_FLOAT_EQ(v[0].position.y - v[1].position.y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].position.x - v[1].position.x, 10.0f);
    // The second line's quad, vertices 4 and 5, is back at the font's size of 10, and the font's
    // own size field is untouched.
    EXPECT_FLOAT_EQ(v[4].position.y - v[5].position.y, 10.0f);
    EXPECT_FLOAT_EQ(font->size, 10.0f);
    scene.EndFrame();
}

TEST_F(GUIFontTest, AlignedTextIsPlacedInTheTextRectangle)
{
    GUIWindow* window = Window(1);
    // At size 10, "AB" measures 5 + 10 = 15 units across.
    const Vector2 size = font->GetTextSize(u"AB", 0.0f, -1.0f);
    ASSERT_FLOAT_EQ(size.x, 15.0f);
    // With flags 8 | 32 the text ends at the window's right edge: 100 + 200 - 15 = 285, with y
    // left at the window's top of 50.
    const Vector2 right = fonts.GetAlignedPosition(8 | 32, 3, window, Vector2(), 0.0f, u"AB");
    EXPECT_FLOAT_EQ(right.x, 100.0f + 200.0f - 15.0f);
    EXPECT_FLOAT_EQ(right.y, 50.0f);
    window->hasTextRect = true;
    window->textRectOffset = Vector2(10.0f, 5.0f);
    window->textRectSize = Vector2(50.0f, 20.0f);
    // With a text rectangle set, centring uses it: x = 110 + (50 - 15) / 2 = 127.5 and y = 55 +
    // (20 - 10) / 2 = 60.
    const Vector2 centred = fonts.GetAlignedPosition(1 | 2, 3, window, Vector2(), 0.0f, u"AB");
    EXPECT_FLOAT_EQ(centred.x, 110.0f + 17.5f);
    EXPECT_FLOAT_EQ(centred.y, 55.0f + 5.0f);
    const Vector2 none = fonts.GetAlignedPosition(0, 3, window, Vector2(3.0f, 4.0f), 0.0f, u"AB");
    EXPECT_FLOAT_EQ(none.x, 113.0f) << "an offset counts from the text rectangle";
    EXPECT_FLOAT_EQ(none.y, 59.0f);
    // Font 42 is not loaded, so the call gives a zero position instead of a placement.
    const Vector2 missing = fonts.GetAlignedPosition(1, 42, window, Vector2(3.0f, 4.0f), 0.0f, u"AB");
    EXPECT_FLOAT_EQ(missing.x, 0.0f);
}
