/*
 * Tests the keyboard and mouse reader in both its buffered and its immediate mode, against
 * simulated platform devices and a window fixture. Each frame advances a manual clock, updates the
 * timers and then reads the devices with Update; queries made after that see the frame's state,
 * and ClearPressedKeys ends the frame. Tests therefore call Frame, then query, then EndFrame, in
 * that order. Input arrives either as device records or as window key events, which need a Pump
 * before the frame. Injected faults and device loss cover the set-up errors, the fallback to
 * immediate reads and lost devices, while the log lines fix the order of set-up and shutdown.
 */
#include "engine/Controls_DI7.h"
#include "engine/Error.h"
#include "engine/KeyNames.h"
#include "engine/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/WindowFixture.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Brassmoth;

namespace {

class ControlsTest : public TestSupport::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A clock finer than a millisecond, so frame steps add up exactly.
        clock->SetTimerPeriodsAvailable(false);
        timers = std::make_unique<TimerManager>();
        OpenOrReport(Options{});
    }
    void TearDown() override {
        // The reader holds a raw pointer to the timer manager, so it is destroyed first.
        controls.reset();
        timers.reset();
        WindowFixture::TearDown();
    }

    Controls_DI7& Make(bool buffered = true) {
        // The bool is passed as 1 for buffered or 0 for immediate reads.
        controls = std::make_unique<Controls_DI7>(&log, timers.get(), &config, window.get(), buffered ? 1 : 0);
        return *controls;
    }

    // One frame of input: the devices are read, queries are made, and the
    // frame ends.
    void Frame(double seconds = 1.0 / 64) {
        clock->Advance(seconds);
        timers->Update();
        controls->Update();
    }
    // Pressed flags last one frame only; this is what clears them.
    void EndFrame() { controls->ClearPressedKeys(); }

    Platform::ScopedManualClock clock;
    std::unique_ptr<TimerManager> timers;
    std::unique_ptr<Controls_DI7> controls;
};

// The parameter chooses buffered reads when true and immediate reads when false.
class BufferedOrNot : public ControlsTest, public ::testing::WithParamInterface<bool> {};

// The platform's cursor display count, unchanged.
int CursorCount() {
    // ShowCursor returns the count after its own step. Showing once and subtracting one gives the
    // count before the call, and hiding again restores it; for example, 0 becomes 1, which reads
    // as 0.
    int count = Platform::ShowCursor(true) - 1;
    Platform::ShowCursor(false);
    return count;
}

void SetCursorCount(int count) {
    // The count is stepped one call at a time until it equals the target, in either direction.
    while (CursorCount() < count)
        Platform::ShowCursor(true);
    while (CursorCount() > count)
        Platform::ShowCursor(false);
}

}  // namespace

TEST_P(BufferedOrNot, EveryKeyboardNameFollowsItsKey) {
    Controls& input = Make(GetParam());
    // The loop walks the name table from just past the mouse button names. Each key must read as
    // pressed and down while it is fed down, and as up after release. EndFrame runs between the
    // steps so a pressed flag never carries over.
    for (std::size_t row = MouseButtonNameCount; row < KeyNameCount; ++row) {
        const KeyName& key = KeyNames[row];
        Platform::FeedKey(key.code, true);
        Frame();
        EXPECT_TRUE(input.IsKeyPressed(key.name)) << "\"" << key.name << "\"";
        EXPECT_TRUE(input.IsKeyDown(key.name)) << "\"" << key.name << "\"";
        EndFrame();
        Platform::FeedKey(key.code, false);
        Frame();
        EXPECT_FALSE(input.IsKeyDown(key.name)) << "\"" << key.name << "\"";
        EndFrame();
    }
    // The keypad's Enter has no name: "ENTER" is the main key only.
    Platform::FeedKey(0x9C, true);
    Frame();
    EXPECT_FALSE(input.IsAnyKeyDown());
}

TEST_P(BufferedOrNot, MouseButtonsAreTheFirstEightNames) {
    Controls& input = Make(GetParam());
    for (int button = 0; button < 8; ++button) {
        Platform::FeedMouseButton(button, true);
        Frame();
        std::string name = "MOUSE" + std::to_string(button + 1);
        EXPECT_TRUE(input.IsKeyPressed(name)) << name;
        // "MOUSE1" is down only while button 0 is held, so a button name never answers for another
        // button.
        EXPECT_EQ(input.IsKeyDown("MOUSE1"), button == 0) << name;
        EndFrame();
        Platform::FeedMouseButton(button, false);
        Frame();
        EndFrame();
    }
}

TEST_P(BufferedOrNot, MotionAndWheelReachControlsWithTheYSignRule) {
    Controls& input = Make(GetParam());
    Platform::FeedMouseMotion(5, 7);
    Platform::FeedMouseMotion(1, 0);
    Platform::FeedMouseWheel(240);
    Frame();
    // Motions within one frame are summed, 5 + 1 = 6. The y sign is flipped, so 7 reads as -7.
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 6.0f);
    EXPECT_FLOAT_EQ(input.GetMouseMovement().y, -7.0f);
    EXPECT_EQ(input.GetWheelDelta(), 240);
    Frame();
    // Movement is per frame, so a frame with no motion reads zero.
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 0.0f);
    config.Execute("c_invert_mouse 1");
    Platform::FeedMouseMotion(0, 7);
    Frame();
    // With c_invert_mouse set, the flip is undone and 7 reads as 7.
    EXPECT_FLOAT_EQ(input.GetMouseMovement().y, 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, BufferedOrNot, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Buffered" : "Immediate"; });

TEST_F(ControlsTest, KeyQueriesIgnoreCaseAndUnknownNames) {
    Controls& input = Make();
    Platform::FeedMouseButton(0, true);
    Platform::FeedKey(0x1E, true);
    Frame();
    EXPECT_TRUE(input.IsKeyDown("mouse1"));
    EXPECT_TRUE(input.IsKeyPressed("Mouse1"));
    EXPECT_TRUE(input.IsKeyDown("a"));
    // There are only eight buttons, so "MOUSE9", like an unknown name, reads false rather than
    // failing.
    EXPECT_FALSE(input.IsKeyDown("MOUSE9"));
    EXPECT_FALSE(input.IsKeyPressed("NO_SUCH_KEY"));
}

TEST_F(ControlsTest, ATapWithinOneFrameReadsDownAndPressedForThatFrameOnly) {
    Controls& input = Make();
    // A press and a release in the same frame still count as both down and pressed for that frame.
    Platform::FeedKey(0x39, true);
    Platform::FeedKey(0x39, false);
    Frame();
    EXPECT_TRUE(input.IsKeyPressed("SPACE"));
    EXPECT_TRUE(input.IsKeyDown("SPACE"));
    EXPECT_TRUE(input.IsAnyKeyDown());
    EXPECT_TRUE(input.IsAnyKeyPressed());
    EndFrame();
    Frame();
    EXPECT_FALSE(input.IsKeyPressed("SPACE"));
    EXPECT_FALSE(input.IsKeyDown("SPACE"));
    EXPECT_FALSE(input.IsAnyKeyDown());
}

TEST_F(ControlsTest, AHeldKeyIsPressedInItsFirstFrameOnly) {
    Controls& input = Make();
    Platform::FeedKey(0x1C, true);
    const bool pressed[] = {true, false, false};
    for (bool expected : pressed) {
        Frame();
        EXPECT_EQ(input.IsKeyPressed("ENTER"), expected);
        EXPECT_TRUE(input.IsKeyDown("ENTER"));
        EndFrame();
    }
}

TEST_F(ControlsTest, WheelValuesOfConsecutiveFramesAreLatched) {
    struct Case {
        std::vector<std::int32_t> fed;
        std::vector<std::int32_t> read;
    };
    // The same nonzero value in consecutive frames reads as zero every other frame, for example 3,
    // 3, 3 reads 3, 0, 3. A zero frame in between breaks the run, so 3, 0, 3 reads unchanged.
    const Case cases[] = {{{3, 3, 3}, {3, 0, 3}}, {{3, 0, 3}, {3, 0, 3}}, {{0, 5, 5, 5, 5}, {0, 5, 0, 5, 0}}};
    for (const Case& c : cases) {
        // Each case gets a fresh reader, and an empty first frame settles its state before any
        // wheel record is fed.
        Controls& input = Make();
        Frame();
        std::vector<std::int32_t> read;
        for (std::int32_t units : c.fed) {
            Platform::FeedMouseWheel(units);
            Frame();
            read.push_back(input.GetWheelDelta());
        }
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(ControlsTest, DisabledInputReturnsOnceNoKeyIsHeld) {
    Controls& input = Make();
    // Nothing held: enabled again by the very next update.
    input.DisableInput();
    // While input is disabled, queries answer false even before the next update.
    EXPECT_FALSE(input.IsKeyDown("MOUSE1"));
    Frame();
    EXPECT_FALSE(input.IsInputDisabled());

    // A held key keeps input disabled until it is released.
    Platform::FeedKey(0x01, true);
    Frame();
    input.DisableInput();
    EXPECT_FALSE(input.IsKeyDown("ESCAPE"));
    EXPECT_FALSE(input.IsAnyKeyDown());
    EXPECT_FALSE(input.IsAnyKeyPressed());
    EndFrame();
    Frame();
    EXPECT_FALSE(input.IsKeyDown("ESCAPE"));
    EndFrame();
    Platform::FeedKey(0x01, false);
    Frame();
    EXPECT_FALSE(input.IsInputDisabled());

    // A pending window key keeps it disabled too, and GetPendingKey answers false.
    input.DisableInput();
    Platform::PushKeyEvent(window->GetHandle(), "X", true);
    Pump();
    Frame();
    // Sentinel values show that GetPendingKey leaves its outputs alone when it answers false; code
    // must still be 7.
    std::uint16_t code = 7;
    std::uint8_t isCharacter = 9;
    EXPECT_FALSE(input.GetPendingKey(code, isCharacter));
    EXPECT_EQ(code, 7);
    EndFrame();
    Frame();
    EXPECT_TRUE(input.IsInputDisabled());  // "X" is still down on the device
    Platform::PushKeyEvent(window->GetHandle(), "X", false);
    Pump();
    Frame();
    EXPECT_FALSE(input.IsInputDisabled());
}

TEST_F(ControlsTest, StuckKeysAreReleasedAfterMoreThanTwoSecondsWhenNoKeyIsHeld) {
    Controls_DI7& input = Make();
    // The device shows a key down that the window system no longer holds.
    input.SetKeyState("Q", true);
    input.DisableInput();
    const double step = 0.0625;  // exact in binary: 32 steps are exactly 2 s
    for (int frame = 0; frame < 32; ++frame) {
        Frame(step);
        EndFrame();
    }
    // 32 steps of 1/16 s make exactly 2 s. The release needs more than that, so input is still
    // disabled.
    EXPECT_TRUE(input.IsInputDisabled()) << "no scan at exactly 2 s";
    // A key the window system reports held keeps it disabled past 2 s.
    Platform::PushKeyEvent(window->GetHandle(), "Left Shift", true);
    Pump();
    Platform::FeedKey(0x2A, false);  // the device lost it, the window did not
    Frame(step);
    EndFrame();
    EXPECT_TRUE(input.IsInputDisabled());
    Platform::PushKeyEvent(window->GetHandle(), "Left Shift", false);
    Pump();
    // One more step, now past 2 s with nothing held in the window, enables input again.
    Frame(step);
    EXPECT_FALSE(input.IsInputDisabled());
    EXPECT_TRUE(input.IsKeyDown("Q"));  // the maps are left as they are
}

TEST_F(ControlsTest, PendingKeyComesFromTheWindowUntilTheFrameEnds) {
    Controls& input = Make();
    std::uint16_t code = 0;
    std::uint8_t isCharacter = 0;
    EXPECT_FALSE(input.GetPendingKey(code, isCharacter));
    Platform::PushKeyEvent(window->GetHandle(), "Escape", true);
    Pump();
    Frame();
    ASSERT_TRUE(input.GetPendingKey(code, isCharacter));
    // Escape arrives as code 0x1B and is not flagged as a character.
    EXPECT_EQ(code, 0x1B);
    EXPECT_EQ(isCharacter, 0);
    EndFrame();
    // Ending the frame clears the window's pending key, so the reader has nothing more to give.
    EXPECT_FALSE(window->HasPendingKey());
    EXPECT_FALSE(input.GetPendingKey(code, isCharacter));
}

TEST_F(ControlsTest, CursorIsPlacedAndReadInClientPixels) {
    TestSupport::DisplayLock lock;
    Controls& input = Make();
    input.SetCursorPosition(Vector2(12.9f, 30.2f));
    Vector2 position = input.GetCursorPosition();
    // Placed positions are truncated to whole client pixels: 12.9 becomes 12 and 30.2 becomes 30.
    EXPECT_FLOAT_EQ(position.x, 12.0f);
    EXPECT_FLOAT_EQ(position.y, 30.0f);
    Frame();
    input.SetCursorPosition(Vector2(20.0f, 25.0f));
    Frame();
    // Cursor delta with the Y sign rule.
    EXPECT_FLOAT_EQ(input.GetCursorDelta().x, 8.0f);
    // The delta is (20 − 12, 25 − 30) = (8, −5), and the y sign rule turns −5 into 5.
    EXPECT_FLOAT_EQ(input.GetCursorDelta().y, 5.0f);
}

// A frame that takes a button's press or release reads the cursor where it
// happened, not where motion taken after it in the same frame has put the
// pointer; a press and release within one frame keep the release's place for
// the next frame too, where the release first reads. Then the pointer again.
TEST_F(ControlsTest, AFrameWithAPressOrReleaseReadsTheCursorWhereItHappened) {
    TestSupport::DisplayLock lock;
    Controls& input = Make();
    auto screen = [&](int x, int y) {
        // Converts a client point to screen coordinates and fails the test if that conversion
        // fails.
        EXPECT_TRUE(Platform::ClientToScreen(window->GetHandle(), x, y));
        return std::pair<int, int>{x, y};
    };
    const auto a = screen(10, 20), b = screen(30, 40);
    struct Step {
        std::vector<std::pair<bool, std::pair<int, int>>> buttons;  // down, screen point
        Vector2 cursor;                                             // read in the frame
    };
    const Vector2 pointer(50.0f, 60.0f), atA(10.0f, 20.0f), atB(30.0f, 40.0f);
    struct Case {
        const char* name;
        std::vector<Step> frames;
    };
    const Case cases[] = {
        {"press and release in frames of their own",
         {{{{true, a}}, atA}, {{}, pointer}, {{{false, b}}, atB}, {{}, pointer}}},
        {"press and release in one frame", {{{{true, a}, {false, b}}, atB}, {{}, atB}, {{}, pointer}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is put back at (50, 60) before each case, so frames without a button record
        // read a known place.
        input.SetCursorPosition(pointer);
        for (const Step& step : c.frames) {
            for (const auto& [down, point] : step.buttons)
                Platform::FeedMouseButton(0, down, point.first, point.second);
            Frame();
            const Vector2 cursor = input.GetCursorPosition();
            EXPECT_FLOAT_EQ(cursor.x, step.cursor.x);
            EXPECT_FLOAT_EQ(cursor.y, step.cursor.y);
            EndFrame();
        }
    }
}

TEST_F(ControlsTest, CursorDisplayCountWalksOneStepPerFrameToItsRest) {
    Controls& input = Make();
    SetCursorCount(0);
    input.SetCursorVisible(false);
    EXPECT_FALSE(input.IsCursorVisible());
    // Hiding from a count of 0 steps it once, to −1.
    EXPECT_EQ(CursorCount(), -1);
    for (int frame = 0; frame < 15; ++frame)
        input.SyncCursorVisibility();
    // Each sync moves the count one step, and after 15 syncs it rests at −10, not −16.
    EXPECT_EQ(CursorCount(), -10);
    input.SetCursorVisible(true);
    // Showing jumps straight from −10 to 0 in a single call.
    EXPECT_EQ(CursorCount(), 0);
    for (int frame = 0; frame < 15; ++frame)
        input.SyncCursorVisibility();
    EXPECT_EQ(CursorCount(), 10);
    SetCursorCount(-3);
    controls.reset();  // the destructor shows the cursor
    EXPECT_GE(CursorCount(), 0);
}

TEST_F(ControlsTest, EightRecordsAreAppliedPerFrameAndTheRestLater) {
    Controls& input = Make();
    // Motion records separated by button records: twelve records in all.
    for (int pair = 0; pair < 6; ++pair) {
        Platform::FeedMouseMotion(1, 0);
        Platform::FeedMouseButton(2, pair % 2 == 0);
    }
    Frame();
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 4.0f);
    EXPECT_TRUE(input.IsKeyPressed("MOUSE3"));
    EndFrame();
    Frame();
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 2.0f);
    EXPECT_TRUE(input.IsKeyPressed("MOUSE3"));  // the fifth press
    EndFrame();
    Frame();
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 0.0f);
    EXPECT_FALSE(input.IsKeyDown("MOUSE3"));
}

TEST_F(ControlsTest, KeyboardOverflowIsReadFromTheImmediateStateThatFrame) {
    Controls& input = Make();
    // Nine key downs plus a release of 0x02 make more records than one read takes.
    const int codes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};  // nine records for eight
    for (int code : codes)
        Platform::FeedKey(code, true);
    Platform::FeedKey(0x02, false);
    Frame();
    // The immediate state at read time already shows "1" released, so it is not pressed.
    EXPECT_FALSE(input.IsKeyPressed("1")) << "the records of an overflowing read are not applied";
    for (const char* name : {"2", "3", "4", "5", "6", "7", "8", "9"})
        EXPECT_TRUE(input.IsKeyPressed(name)) << name;
    EndFrame();
    Frame();
    EXPECT_TRUE(input.IsKeyDown("9"));
}

TEST_F(ControlsTest, ALostMouseFallsBackToItsStateWithoutMotionForOneFrame) {
    Controls& input = Make();
    Platform::FeedMouseButton(1, true);
    Frame();
    EndFrame();
    Platform::FeedMouseMotion(4, 4);
    // Motion fed while the mouse is lost is never counted: the next frame reads only the 3 fed
    // after it.
    Platform::SimulateInputLost(Platform::InputDeviceKind::Mouse, 2);
    Frame();
    EXPECT_TRUE(input.IsKeyDown("MOUSE2"));
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 0.0f);
    EXPECT_EQ(input.GetWheelDelta(), 0);
    EndFrame();
    Platform::FeedMouseMotion(3, 0);
    Frame();
    EXPECT_FLOAT_EQ(input.GetMouseMovement().x, 3.0f);
}

TEST_F(ControlsTest, ADeviceThatStaysLostReadsAsEmptyWithoutHanging) {
    Controls& input = Make();
    Platform::FeedKey(0x1E, true);
    Frame();
    EXPECT_TRUE(input.IsKeyDown("A"));
    EndFrame();
    // A device that stays lost reads as nothing held, while the frame still returns.
    Platform::SimulateInputLost(Platform::InputDeviceKind::Keyboard, 1000000);
    Frame();
    EXPECT_FALSE(input.IsKeyDown("A"));
    // Once the loss ends, the device's current state shows "A" down again.
    Platform::SimulateInputLost(Platform::InputDeviceKind::Keyboard, 0);
    Frame();
    EXPECT_TRUE(input.IsKeyDown("A"));  // the key is still held
}

TEST_F(ControlsTest, ABufferThatCannotBeSetSwitchesThatDeviceToImmediateReads) {
    Platform::InjectInputFault(Platform::InputStep::SetBufferSize, Platform::InputDeviceKind::Keyboard,
                               Platform::InputResult::Failed);
    Controls_DI7& input = Make();
    // Only the device whose buffer failed falls back, so the mouse stays buffered.
    EXPECT_FALSE(input.IsKeyboardBuffered());
    EXPECT_TRUE(input.IsMouseBuffered());
    std::vector<std::string> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "\nError: Failed to set the buffered mode, switching to the immediate mode!"),
              lines.end());
    Platform::FeedKey(0x1E, true);
    Frame();
    EXPECT_TRUE(input.IsKeyPressed("A"));
}

TEST_F(ControlsTest, SetUpFailuresAreFatalWithTheirTexts) {
    using Platform::InputDeviceKind;
    using Platform::InputStep;
    struct Case {
        InputStep step;
        InputDeviceKind kind;
        const char* text;
    };
    const Case cases[] = {
        {InputStep::CreateSystem, InputDeviceKind::Keyboard, "Failed to create a DirectInput object"},
        {InputStep::CreateDevice, InputDeviceKind::Keyboard,
         "Failed to obtain an interface to the system keyboard device"},
        {InputStep::CreateDevice, InputDeviceKind::Mouse, "Failed to obtain an interface to the system mouse device"},
        {InputStep::SetDataFormat, InputDeviceKind::Mouse, "Failed to set the data format"},
        {InputStep::SetCooperativeLevel, InputDeviceKind::Keyboard, "Failed to set the cooperativity level"},
    };
    for (const Case& c : cases) {
        Platform::InjectInputFault(c.step, c.kind, Platform::InputResult::Failed);
        try {
            Make();
            ADD_FAILURE() << c.text << ": no fatal error";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.GetMessage(), c.text);
        }
        // Clears the injected fault so the next case starts without it.
        Platform::ResetInput();
    }
}

TEST_F(ControlsTest, SetUpAndShutdownWriteTheirLogLinesInOrder) {
    Make();
    controls.reset();
    std::vector<std::string> lines = LogLines();
    const std::vector<std::string> expected = {
        "Initialization of DirectInput devices...",
        "...Creating a DirectInput object...",
        "...Keyboard:",
        "......Obtaining an interface to the system keyboard device...",
        "......Setting the data format...",
        "......Setting the cooperativity level...",
        "......Setting the buffered mode...",
        "...Mouse:",
        "......Obtaining an interface to the system mouse device...",
        "......Setting the data format...",
        "......Setting the cooperativity level...",
        "......Setting the buffered mode...",
        "\nDirectInput devices destroying:",
        "...Keyboard...",
        "...Mouse...",
        "...DirectInput object...",
    };
    // The search starts at the first expected line, because the fixture may log earlier lines. At
    // most as many lines as expected are taken, so a short log fails on the comparison instead of
    // reading past the end.
    auto first = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, first + std::min<std::ptrdiff_t>(lines.end() - first, expected.size())),
              expected);
}
