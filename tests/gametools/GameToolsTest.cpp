// The small game tools on a real engine: the double-click detecter against
// frames of mouse input and hovered windows, the game camera's path and
// jumps, and the typewriter printer's typing, erasing and placement.

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/GUIDoubleClickDetecter.h"
#include "gametools/GUITextPrinter.h"
#include "gametools/GameCamera.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brassmoth;
using namespace GameTools;

namespace {

class GameToolsTest : public TestSupport::EngineFixture {
protected:
    GameToolsTest() { Build(); }
    ~GameToolsTest() override { engine.reset(); }

    GUIWindow* Window(const Vector2& position) {
        GUIWindow* window = engine->GetGUIManager()->CreateWindow(GUIWindowFlag::Shown, position, Vector2(100, 50),
                                                                  nullptr, nullptr, Vector2(1, 1));
        window->UpdateVisibility();
        return window;
    }

    // One frame of input: time passes, the button is down or up, the cursor
    // stands over the given window (or over none).
    void InputFrame(double seconds, bool down, GUIWindow* under, const std::vector<GUIWindow*>& windows) {
        clock->Advance(seconds);
        engine->GetTimerManager()->Update();
        if (down != buttonDown)
            Platform::FeedMouseButton(0, down);
        buttonDown = down;
        engine->GetControls()->Update();
        for (GUIWindow* window : windows) {
            const Vector2 inside(window->GetAbsolutePosition().x + 10, window->GetAbsolutePosition().y + 10);
            window->ProcessInput(window == under ? inside : Vector2(-1000, -1000), down, false);
        }
    }
    void EndInputFrame() { engine->GetControls()->ClearPressedKeys(); }

    void Frame(double seconds) {
        clock->Advance(seconds);
        engine->GetTimerManager()->Update();
    }

    Platform::ScopedManualClock clock;
    bool buttonDown = false;
};

// A step of a click sequence: seconds since the last step, button state,
// which window (index into the watched list, -1 none) is under the cursor,
// and whether a double click must be reported at this step.
struct ClickStep {
    double seconds;
    bool down;
    int under;
    bool detected;
};

struct ClickCase {
    const char* name;
    std::vector<ClickStep> steps;
    int detectedWindow;  // which window the detection names, -1 none
};

}  // namespace

TEST_F(GameToolsTest, DoubleClickSequences) {
    const std::vector<ClickCase> cases = {
        {"two quick clicks on one window",
         {{0.1, true, 0, false}, {0.1, false, 0, false}, {0.1, true, 0, false}, {0.1, false, 0, true},
          {0.1, false, 0, false}},
         0},
        {"second release just inside the time",
         {{0.1, true, 0, false}, {0.2, false, 0, false}, {0.2, true, 0, false}, {0.19, false, 0, true}},
         0},
        {"second release past 0.6 s is too late, the next press starts over",
         {{0.1, true, 0, false}, {0.2, false, 0, false}, {0.2, true, 0, false}, {0.25, false, 0, false},
          {0.1, true, 0, false}, {0.1, false, 0, false}, {0.1, true, 0, false}, {0.1, false, 0, true}},
         0},
        {"clicks on two windows",
         {{0.1, true, 0, false}, {0.1, false, 0, false}, {0.1, true, 1, false}, {0.1, false, 1, false},
          {0.1, true, 1, false}, {0.1, false, 1, true}},
         1},
        {"a press on no window cancels",
         {{0.1, true, 0, false}, {0.1, false, 0, false}, {0.1, true, -1, false}, {0.1, false, -1, false},
          {0.1, true, 0, false}, {0.1, false, 0, false}},
         -1},
        {"a click outside every window starts nothing",
         {{0.1, true, -1, false}, {0.1, false, -1, false}, {0.1, true, -1, false}, {0.1, false, -1, false}},
         -1},
    };
    for (const ClickCase& c : cases) {
        std::vector<GUIWindow*> windows = {Window(Vector2(100, 100)), Window(Vector2(300, 100))};
        GUIDoubleClickDetecter detecter(engine.get());
        for (GUIWindow* window : windows)
            detecter.AddWindow(window);
        bool seen = false;
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const ClickStep& step = c.steps[s];
            InputFrame(step.seconds, step.down, step.under < 0 ? nullptr : windows[step.under], windows);
            detecter.Update();
            EXPECT_EQ(detecter.IsDoubleClicked(), step.detected) << c.name << ", step " << s;
            if (detecter.IsDoubleClicked()) {
                seen = true;
                EXPECT_EQ(detecter.GetWindow(), windows[c.detectedWindow]) << c.name;
            }
            EndInputFrame();
        }
        EXPECT_EQ(seen, c.detectedWindow >= 0) << c.name;
        InputFrame(1.0, false, nullptr, windows);
        EndInputFrame();
        for (GUIWindow* window : windows) {
            detecter.RemoveWindow(window);
            engine->GetGUIManager()->DestroyWindow(window);
        }
    }
}

TEST_F(GameToolsTest, AHiddenWindowIsNeverHit) {
    GUIWindow* window = Window(Vector2(100, 100));
    GUIDoubleClickDetecter detecter(engine.get());
    detecter.AddWindow(window);
    window->RemoveFlags(GUIWindowFlag::Shown);
    window->UpdateVisibility();
    const std::vector<GUIWindow*> windows = {window};
    const bool pattern[] = {true, false, true, false};
    for (bool down : pattern) {
        InputFrame(0.05, down, window, windows);
        detecter.Update();
        EXPECT_FALSE(detecter.IsDoubleClicked());
        EndInputFrame();
    }
}

TEST_F(GameToolsTest, ARemovedWindowLeavesNothingBehind) {
    GUIWindow* first = Window(Vector2(100, 100));
    GUIWindow* second = Window(Vector2(300, 100));
    GUIDoubleClickDetecter detecter(engine.get());
    detecter.AddWindow(first);
    detecter.AddWindow(second);
    const std::vector<GUIWindow*> windows = {first, second};
    const bool pattern[] = {true, false, true, false};
    for (bool down : pattern) {
        InputFrame(0.05, down, first, windows);
        detecter.Update();
        EndInputFrame();
    }
    ASSERT_EQ(detecter.GetWindow(), first);

    detecter.RemoveWindow(nullptr);  // ignored
    detecter.RemoveWindow(first);
    engine->GetGUIManager()->DestroyWindow(first);
    EXPECT_EQ(detecter.GetWindow(), nullptr);
    // The removed window's place is never hit again; the other still works.
    const std::vector<GUIWindow*> rest = {second};
    bool detected = false;
    for (bool down : pattern) {
        InputFrame(0.05, down, second, rest);
        detecter.Update();
        detected = detected || detecter.IsDoubleClicked();
        EndInputFrame();
    }
    EXPECT_TRUE(detected);
    EXPECT_EQ(detecter.GetWindow(), second);
}

TEST_F(GameToolsTest, GameCameraStaysAtItsSingleKeyUntilJumped) {
    GameCamera camera(engine.get());
    Camera* driven = camera.GetCamera();
    ASSERT_NE(driven, nullptr);
    driven->SetPosition(Vector3(5, 6, 7));
    camera.targetPosition = Vector3(1, 2, 3);  // set but never jumped to
    Frame(0.02);
    camera.Update();
    EXPECT_FLOAT_EQ(driven->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(driven->GetPosition().z, 0.0f);
    EXPECT_FLOAT_EQ(driven->orientation.w, 1.0f);

    camera.SetNearClip(0.5f);
    camera.SetFarClip(250.0f);
    EXPECT_FLOAT_EQ(driven->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(driven->farPlane, 250.0f);
}

TEST_F(GameToolsTest, GameCameraJumpHoldsOnlyWhileRepeatedAndThePathIsStill) {
    GameCamera camera(engine.get());
    Camera* driven = camera.GetCamera();
    const Quaternion turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    camera.targetRotation = turned;
    camera.targetPosition = Vector3(1, 2, 3);

    // Jumping every frame, as the camera control does: the set transform.
    for (int frame = 0; frame < 3; ++frame) {
        camera.JumpToTarget();
        Frame(0.02);
        camera.Update();
        EXPECT_FLOAT_EQ(driven->GetPosition().y, 2.0f) << frame;
        EXPECT_FLOAT_EQ(driven->orientation.y, turned.y) << frame;
    }
    // Until the path plays, a jump stays in force and follows the target.
    camera.targetPosition = Vector3(1, 4, 3);
    Frame(0.02);
    camera.Update();
    EXPECT_FLOAT_EQ(driven->GetPosition().y, 4.0f);

    // A playing path wins over a jump.
    camera.rotationKeys = {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 1)};
    camera.positionKeys = {Vector3(0, 0, 0), Vector3(0, 10, 0)};
    camera.GetPath()->Play();
    camera.JumpToTarget();
    Frame(0.02);
    camera.Update();
    EXPECT_NE(driven->GetPosition().y, 2.0f);
}

namespace {

class TextPrinterTest : public GameToolsTest {
protected:
    TextPrinterTest() {
        dir.Write("data/ui/fonts/letters.fnt", GUIFixtures::FontFile(GUIFixtures::LetterGlyphs()));
        GUIFont* font =
            engine->GetGUIManager()->GetFontManager()->LoadFont(1, ShaderDescriptor(), "data\\ui\\fonts\\letters.fnt");
        font->size = 10.0f;
        window = Window(Vector2(100, 100));
    }

    // The frame's queued text on the window, then the queue emptied as the
    // window's Render would.
    GUITextRecord Printed() {
        GUITextRecord record;
        if (window->GetTextCount() > 0)
            record = *window->GetTextRecords()[window->GetTextCount() - 1];
        window->Render();
        return record;
    }

    GUIWindow* window = nullptr;
};

}  // namespace

TEST_F(TextPrinterTest, TypesAtItsRateAndFinishesWithTheWholeText) {
    // 20 characters a second at 0.1 s a frame (the frame clock counts whole
    // milliseconds): two a frame.
    GUITextPrinter printer(engine.get(), window, 0, 20.0f, 1, Vector2(), Vector4(1, 1, 1, 1));
    const std::u16string text = u"ABABABABABABABABABAB";  // 20 characters
    printer.SetText(text);
    EXPECT_FALSE(printer.IsFinished());
    // The first frame only takes the new text in place of the (empty) old one.
    Frame(0.1);
    printer.Update();
    EXPECT_TRUE(Printed().text.empty());
    // The frame clock counts whole milliseconds, so a frame may type one
    // character fewer than the rate promises, never more.
    for (int frame = 1; frame <= 9; ++frame) {
        Frame(0.1);
        printer.Update();
        const std::size_t typed = Printed().text.size();
        EXPECT_LE(typed, static_cast<std::size_t>(2 * frame)) << frame;
        EXPECT_GE(typed + 1, static_cast<std::size_t>(2 * frame)) << frame;
        EXPECT_FALSE(printer.IsFinished()) << frame;
    }
    for (int frame = 10; frame <= 11; ++frame) {
        Frame(0.1);
        printer.Update();
        Printed();
    }
    EXPECT_TRUE(printer.IsFinished());
    // The same text again does not restart it.
    printer.SetText(text);
    Frame(0.1);
    printer.Update();
    EXPECT_EQ(Printed().text, text);
    EXPECT_TRUE(printer.IsFinished());
}

TEST_F(TextPrinterTest, ANewTextErasesTheOldBackwardsFirst) {
    GUITextPrinter printer(engine.get(), window, 0, 20.0f, 1, Vector2(), Vector4(1, 1, 1, 1));
    printer.SetText(u"AAAAAAAAAA");
    for (int frame = 0; frame < 4; ++frame) {
        Frame(0.1);
        printer.Update();
        Printed();
    }  // the old (empty) text taken away, then six characters typed
    printer.SetText(u"BBBB");
    // The text asked for changes at once; the text shown stays the old one
    // until it has been erased.
    EXPECT_EQ(printer.GetText(), u"BBBB");
    EXPECT_EQ(printer.GetShownText(), u"AAAAAAAAAA");
    std::vector<std::u16string> seen;
    for (int frame = 0; frame < 6; ++frame) {
        Frame(0.1);
        printer.Update();
        seen.push_back(Printed().text);
        const std::u16string& shown = printer.GetShownText();
        EXPECT_EQ(shown.compare(0, printer.GetVisibleText().size(), printer.GetVisibleText()), 0) << frame;
        if (seen.back().find(u'A') != std::u16string::npos) {
            EXPECT_EQ(shown, u"AAAAAAAAAA") << frame;
        }
        if (seen.back().find(u'B') != std::u16string::npos) {
            EXPECT_EQ(shown, u"BBBB") << frame;
        }
    }
    EXPECT_EQ(printer.GetShownText(), u"BBBB");
    // The old text shrinks to nothing, then the new one grows from its first
    // character; the two never mix.
    std::size_t previous = 6;
    std::size_t phase = 0;  // 0 erasing, 1 typing
    for (const std::u16string& text : seen) {
        if (phase == 0 && text.find(u'B') != std::u16string::npos)
            phase = 1;
        if (phase == 0) {
            EXPECT_EQ(text.find(u'B'), std::u16string::npos);
            EXPECT_LT(text.size(), previous);
        } else {
            EXPECT_EQ(text, std::u16string(text.size(), u'B'));
            EXPECT_GE(text.size(), previous);
        }
        previous = phase == 0 || !text.empty() ? text.size() : 0;
    }
    EXPECT_EQ(phase, 1u);
    EXPECT_EQ(seen.back(), u"BBBB");
    EXPECT_TRUE(printer.IsFinished());
}

TEST_F(TextPrinterTest, AnEmptyTextErasesAndThenReportsFinished) {
    GUITextPrinter printer(engine.get(), window, 0, 100.0f, 1, Vector2(), Vector4(1, 1, 1, 1));
    printer.SetText(u"AB");
    for (int frame = 0; frame < 2; ++frame) {
        Frame(0.1);
        printer.Update();
        Printed();
    }
    ASSERT_TRUE(printer.IsFinished());
    printer.SetText(u"");
    EXPECT_FALSE(printer.IsFinished());
    for (int frame = 0; frame < 3; ++frame) {
        Frame(0.1);
        printer.Update();
        Printed();
    }
    EXPECT_TRUE(printer.IsFinished());
    EXPECT_TRUE(printer.GetVisibleText().empty());
}

TEST_F(TextPrinterTest, CentredTextGrowsFromItsFinalLeftEdge) {
    const Vector2 offset(0, 7);
    GUITextPrinter printer(engine.get(), window, GUIAlign::CenterX, 10.0f, 1, offset, Vector4(1, 1, 1, 1));
    const std::u16string text = u"BBBB";
    printer.SetText(text);
    GUIFontManager* fonts = engine->GetGUIManager()->GetFontManager();
    const Vector2 final = fonts->GetAlignedPosition(GUIAlign::CenterX, 1, window, offset, 0.0f, text);
    Frame(0.1);
    printer.Update();  // the old (empty) text taken away
    Printed();
    for (int frame = 0; frame < 4; ++frame) {
        Frame(0.1);
        printer.Update();
        const GUITextRecord record = Printed();
        EXPECT_EQ(record.alignment, 0u);
        // Printed unaligned at the record's offset, the part starts where
        // the whole text starts.
        const Vector2 start = fonts->GetAlignedPosition(0, 1, window, record.position, 0.0f, record.text);
        EXPECT_NEAR(start.x, final.x, 1e-4) << frame;
        EXPECT_NEAR(start.y, final.y, 1e-4) << frame;
    }
}

TEST_F(TextPrinterTest, NoWindowDisablesThePrinter) {
    GUITextPrinter printer(engine.get(), nullptr, 0, 10.0f, 1, Vector2(), Vector4(1, 1, 1, 1));
    printer.SetText(u"AB");
    Frame(0.5);
    printer.Update();
    EXPECT_TRUE(printer.GetVisibleText().empty());
    EXPECT_EQ(window->GetTextCount(), 0u);
}
