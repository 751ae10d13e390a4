/*
 * Drives an edit box through a whole GUI scene. The fixture writes a font file with glyphs for a
 * to e and the caret, loads it as font 2, registers a short sound and creates one box on that
 * font. Type pushes one text event or key press and runs one frame. It then records the box's
 * queued line count and adds the frame's sound requests to a running total, and releases a key in
 * a frame of its own. The tests check which input changes the text, how many sounds it asks for,
 * how text and caret are drawn, and that hidden, input-disabled or fontless boxes take nothing.
 */
#include "engine/gui/GUIEditBox.h"

#include "engine/render/ShaderDescriptor.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/engine/gui/GUISceneFixture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using namespace GUITest;

namespace {

class GUIEditBoxTest : public ::testing::Test {
protected:
    GUIEditBoxTest()
    {
        // a to e and the caret '|', 10 wide at size 10.
        std::vector<GUIFixtures::GlyphRecord> glyphs;
        for (char16_t c : std::u16string(u"abcde|"))
            glyphs.push_back({c, {0.0f, 0.0f, 0.1f, 0.1f, 1.0f}});
        scene.dir.Write("data/ui/fonts/edit.fnt", GUIFixtures::FontFile(glyphs));
        // The layout returned by LoadFont gets size 10, so every glyph with width factor 1
        // advances 10 units; the caret position checked later rests on this.
        gui.GetFontManager()->LoadFont(2, ShaderDescriptor(), "data\\ui\\fonts\\edit.fnt")->size = 10.0f;
        world.WriteData("type.wav", SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16({100, 100})));
        gui.GetSoundManager()->Add(12, "type.wav");
        box = gui.CreateEditBox(1, Vector2(50.0f, 60.0f), Vector2(200.0f, 30.0f), nullptr, 2,
                                Vector4(0.0f, 0.0f, 1.0f, 0.5f), Vector2(5.0f, 6.0f), 10, 1000.0f, 100.0f, u'|',
                                nullptr);
    }

    // One frame in which the key or the typed text reaches the window; the
    // box's queued lines are read before the frame ends.
    void Type(const std::string& key, bool isText)
    {
        if (isText)
            Platform::PushTextEvent(scene.window->GetHandle(), key);
        else
            Platform::PushKeyEvent(scene.window->GetHandle(), key, true);
        scene.BeginFrame(0.05);
        lines = box->GetTextCount();
        // The requests are counted before Update handles them, and typedSounds sums them frame by
        // frame, so each total in the tests is the sum over the frames run.
        typedSounds += world.manager->GetRequestCount();
        world.manager->Update(true);
        scene.EndFrame();
        // A pressed key is released in a separate short frame, so no key is left held down when
        // the next Type call runs.
        if (!isText) {
            Platform::PushKeyEvent(scene.window->GetHandle(), key, false);
            scene.Frame(0.001);
        }
    }

    SoundFixtures::SoundWorld world;
    Platform::D3D7::RecordingDriver driver;
    GUIScene scene{&driver, world.manager.get()};
    GUIManager& gui = *scene.gui;
    GUIEditBox* box = nullptr;
    std::uint32_t lines = 0;
    std::uint32_t typedSounds = 0;
};

}  // namespace

TEST_F(GUIEditBoxTest, TypesOneKeyPerFrameAndSoundsEveryChange)
{
    Type("a", true);
    Type("b", true);
    Type("c", true);
    // 'Z' has no glyph in the font, so the box refuses it and asks for no sound.
    Type("Z", true);
    EXPECT_EQ(box->GetText(), u"abc") << "a character without glyph is not typed";
    Type("Left", false);
    // Left puts the cursor between 'b' and 'c', so Backspace removes 'b' and leaves the cursor at
    // 1, before 'c'.
    Type("Backspace", false);
    EXPECT_EQ(box->GetText(), u"ac");
    EXPECT_EQ(box->GetEditor().GetCursor(), 1);
    Type("Delete", false);
    EXPECT_EQ(box->GetText(), u"a");
    Type("Home", false);
    // Left and Home only move the cursor and 'Z' was refused, so five of the eight keys asked for
    // a sound.
    EXPECT_EQ(typedSounds, 5u) << "three characters, a Backspace and a Delete";
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// A quick typist's taps, each pressed and released before the frame ends,
// all reach the box in the order they came.
TEST_F(GUIEditBoxTest, EveryTapOfAFrameIsTypedInOrder)
{
    const Platform::WindowHandle handle = scene.window->GetHandle();
    // Each tap queues press, optional text and release before any frame runs, so the box meets all
    // of them in a single BeginFrame.
    auto tap = [handle](const std::string& key, const std::string& text) {
        Platform::PushKeyEvent(handle, key, true);
        if (!text.empty())
            Platform::PushTextEvent(handle, text);
        Platform::PushKeyEvent(handle, key, false);
    };
    tap("A", "a");
    tap("B", "b");
    tap("Backspace", "");
    tap("C", "c");
    tap("D", "d");
    tap("Left", "");
    tap("E", "e");
    // Traced: a, b and Backspace leave "a"; c and d give "acd"; Left puts the cursor at 2; 'e' is
    // inserted there, giving "aced" with the cursor at 3.
    scene.BeginFrame(0.05);
    typedSounds += world.manager->GetRequestCount();
    scene.EndFrame();
    EXPECT_EQ(box->GetText(), u"aced");
    EXPECT_EQ(box->GetEditor().GetCursor(), 3);
    EXPECT_EQ(typedSounds, 1u) << "one sound for the frame's changes";

    // The frame's keys are gone with it.
    scene.Frame(0.05);
    EXPECT_EQ(box->GetText(), u"aced");
}

TEST_F(GUIEditBoxTest, DrawsTheShownTextAndABlinkingCaret)
{
    box->SetText(u"abc");
    std::uint32_t caretShown = 0;
    // Sixteen frames of 0.1 s cover 1.6 s of frame time.
    for (int frame = 0; frame < 16; ++frame) {
        scene.BeginFrame(0.1);
        const float time = scene.timers->GetFrameTimer()->GetTime();
        // The caret is expected when the frame time lies in an even 0.4-second interval: on from
        // 0.1 to 0.3, off from 0.4 to 0.7, on again from 0.8. A shown caret adds a second line
        // after the text.
        const bool on = static_cast<int>(std::floor(time / 0.4f)) % 2 == 0;
        ASSERT_EQ(box->GetTextCount(), on ? 2u : 1u) << "time " << time;
        const GUITextRecord& text = *box->GetTextRecords()[0];
        EXPECT_EQ(text.text, u"abc");
        // The text record carries the text offset (5, 6) given at creation, not the box's own
        // position (50, 60).
        EXPECT_FLOAT_EQ(text.position.x, 5.0f);
        EXPECT_FLOAT_EQ(text.position.y, 6.0f);
        EXPECT_FLOAT_EQ(text.color.z, 1.0f);
        EXPECT_FLOAT_EQ(text.color.w, 0.5f) << "the box's alpha times its window's";
        if (on) {
            ++caretShown;
            const GUITextRecord& caret = *box->GetTextRecords()[1];
            EXPECT_EQ(caret.text, u"|");
            // The caret follows the three 10-wide glyphs, 30 past the text's start.
            EXPECT_FLOAT_EQ(caret.position.x, 5.0f + 30.0f);
        }
        scene.EndFrame();
    }
    // The bounds leave room for where the frame timer starts; with the caret on for half of each
    // 0.8-second cycle, about half of the 16 frames show it.
    EXPECT_GE(caretShown, 6u);
    EXPECT_LE(caretShown, 10u);

    box->inputEnabled = false;
    Type("d", true);
    EXPECT_EQ(box->GetText(), u"abc") << "a box without input takes no keys";
    // lines was read inside Type's frame, so a count of one means only the text line was queued.
    EXPECT_EQ(lines, 1u) << "and shows no caret, only its text";
}

TEST_F(GUIEditBoxTest, AHiddenBoxOrOneWithoutFontTakesNothing)
{
    // With flag 1 removed the box neither takes the typed 'a' nor queues a line for the frame.
    box->RemoveFlags(1);
    Type("a", true);
    EXPECT_EQ(box->GetText(), u"");
    EXPECT_EQ(lines, 0u);
    GUIEditBox* fontless = gui.CreateEditBox(1, Vector2(), Vector2(10.0f, 10.0f), nullptr, GUIEditBox::NoFont,
                                             Vector4(1, 1, 1, 1), Vector2(), 10, 100.0f, 100.0f, u'|', nullptr);
    // The first box still lacks flag 1, so 'b' can only reach the fontless box, which also refuses
    // it and queues no line.
    Type("b", true);
    EXPECT_EQ(fontless->GetText(), u"");
    EXPECT_EQ(fontless->GetTextCount(), 0u);
}
