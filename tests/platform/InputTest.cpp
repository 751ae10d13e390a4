/*
 * Tests the input emulation: InputSystem::Create makes a system, and each device goes through
 * CreateDevice, SetDataFormat, SetCooperativeLevel, an optional SetBufferSize and Acquire before
 * it reports anything. Tests push events with the Feed functions and read them back as buffered
 * records with GetDeviceData or as a snapshot with GetDeviceState. ResetInput runs before and
 * after every test. Faults and lost input are injected through InjectInputFault and
 * SimulateInputLost.
 */
#include "platform/Input.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        ASSERT_EQ(InputSystem::Create(system), InputResult::Ok);
    }
    void TearDown() override { ResetInput(); }

    // The device's steps run in the order a real caller uses; a bufferSize of 0 skips
    // SetBufferSize and leaves the device unbuffered.
    std::unique_ptr<InputDevice> Open(InputDeviceKind kind, std::uint32_t bufferSize) {
        std::unique_ptr<InputDevice> device;
        EXPECT_EQ(system->CreateDevice(kind, device), InputResult::Ok);
        EXPECT_EQ(device->SetDataFormat(kind), InputResult::Ok);
        EXPECT_EQ(device->SetCooperativeLevel(0, CooperativeNonExclusive | CooperativeBackground), InputResult::Ok);
        if (bufferSize) {
            EXPECT_EQ(device->SetBufferSize(bufferSize), InputResult::Ok);
        }
        EXPECT_EQ(device->Acquire(), InputResult::Ok);
        return device;
    }

    // count goes in as the room in records and comes back as the number filled, and the vector is
    // cut to that.
    static std::vector<InputRecord> Read(InputDevice& device, std::uint32_t room, std::int32_t expected = InputResult::Ok) {
        std::vector<InputRecord> records(room);
        std::uint32_t count = room;
        EXPECT_EQ(device.GetDeviceData(records.data(), count), expected);
        records.resize(count);
        return records;
    }

    std::unique_ptr<InputSystem> system;
};

}  // namespace

// Records are made only for transitions, with data 0x80 for a press and 0 for a release, and
// sequence rises with each record. A read empties the buffer. The state needs the full 256 bytes;
// a size of 20 is refused.
TEST_F(InputTest, KeyboardRecordsTransitionsInOrderAndIgnoresRepeats) {
    auto keyboard = Open(InputDeviceKind::Keyboard, 8);
    FeedKey(0x1E, true);
    FeedKey(0x1E, true);  // a repeat is no transition
    FeedKey(0x30, true);
    FeedKey(0x1E, false);
    auto records = Read(*keyboard, 8);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].offset, 0x1Eu);
    EXPECT_EQ(records[0].data, 0x80u);
    EXPECT_EQ(records[1].offset, 0x30u);
    EXPECT_EQ(records[2].offset, 0x1Eu);
    EXPECT_EQ(records[2].data, 0u);
    EXPECT_LT(records[0].sequence, records[1].sequence);
    EXPECT_LT(records[1].sequence, records[2].sequence);
    EXPECT_TRUE(Read(*keyboard, 8).empty());

    std::uint8_t state[256];
    ASSERT_EQ(keyboard->GetDeviceState(state, sizeof state), InputResult::Ok);
    EXPECT_EQ(state[0x30], 0x80);
    EXPECT_EQ(state[0x1E], 0);
    EXPECT_EQ(keyboard->GetDeviceState(state, 20), InputResult::InvalidParameter);
}

// Six clicks make 12 records. The first read takes 8 and the second takes the remaining 4,
// starting with the fifth click's press.
TEST_F(InputTest, AReadTakesAtMostItsRoomAndLeavesTheRestForTheNext) {
    auto mouse = Open(InputDeviceKind::Mouse, 16);
    for (int click = 0; click < 6; ++click) {
        FeedMouseButton(0, true);
        FeedMouseButton(0, false);
    }
    EXPECT_EQ(Read(*mouse, 8).size(), 8u);
    auto rest = Read(*mouse, 8);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0].offset, MouseOffsetButton0);
}

// With 8 slots, the ninth press is dropped instead of the oldest. BufferOverflow is returned only
// by the first read; the next read answers Ok.
TEST_F(InputTest, OverflowKeepsTheOldestRecordsAndIsReportedOnce) {
    auto keyboard = Open(InputDeviceKind::Keyboard, 8);
    const int codes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    for (int code : codes)
        FeedKey(code, true);  // nine records for a buffer of eight
    auto records = Read(*keyboard, 8, InputResult::BufferOverflow);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records.front().offset, 0x02u);
    EXPECT_EQ(records.back().offset, 0x09u);
    Read(*keyboard, 8, InputResult::Ok);
    // The state still holds the key whose record was dropped.
    EXPECT_TRUE(IsKeyHeld(0x0A));
}

// Motion adds into the open X and Y records until another record follows, and a zero axis adds
// none. X is 3+2-1 = 4, and Y is -1-4 = -5 (the first move's 0 made no record). The wheel ends the
// run, so the last move starts a new X record of 5.
TEST_F(InputTest, MotionRunsShareOneRecordPerAxisUntilAnotherRecordFollows) {
    auto mouse = Open(InputDeviceKind::Mouse, 16);
    FeedMouseMotion(3, 0);
    FeedMouseMotion(2, -1);
    FeedMouseMotion(-1, -4);
    FeedMouseWheel(120);
    FeedMouseMotion(5, 0);
    auto records = Read(*mouse, 16);
    struct Expected {
        std::uint32_t offset;
        std::int32_t data;
    };
    const Expected expected[] = {{MouseOffsetX, 4}, {MouseOffsetY, -5}, {MouseOffsetWheel, 120}, {MouseOffsetX, 5}};
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].offset, expected[i].offset) << i;
        // data is unsigned, so it is cast to read negative motion.
        EXPECT_EQ(static_cast<std::int32_t>(records[i].data), expected[i].data) << i;
    }
}

// The snapshot holds motion summed since the previous read: x is 10-4 = 6, y is -3+1 = -2, z is
// -240. Motion goes back to 0 after a read, while a held button stays 0x80. A device opened with
// no buffer answers NotBuffered to GetDeviceData.
TEST_F(InputTest, ImmediateMouseStateReportsMotionSinceThePreviousRead) {
    auto mouse = Open(InputDeviceKind::Mouse, 0);
    FeedMouseMotion(10, -3);
    FeedMouseMotion(-4, 1);
    FeedMouseWheel(-240);
    FeedMouseButton(1, true);
    MouseState state;
    ASSERT_EQ(mouse->GetDeviceState(&state, sizeof state), InputResult::Ok);
    EXPECT_EQ(state.x, 6);
    EXPECT_EQ(state.y, -2);
    EXPECT_EQ(state.z, -240);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(&state, sizeof state), InputResult::Ok);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    std::uint32_t count = 8;
    InputRecord records[8];
    EXPECT_EQ(mouse->GetDeviceData(records, count), InputResult::NotBuffered);
}

// An unacquired device refuses its state and buffers nothing. Once it is acquired again, its state
// shows the key pressed while it was away.
TEST_F(InputTest, DevicesOnlyReceiveWhileAcquired) {
    auto keyboard = Open(InputDeviceKind::Keyboard, 8);
    keyboard->Unacquire();
    FeedKey(0x1C, true);
    std::uint8_t state[256];
    EXPECT_EQ(keyboard->GetDeviceState(state, sizeof state), InputResult::NotAcquired);
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    EXPECT_TRUE(Read(*keyboard, 8).empty());
    ASSERT_EQ(keyboard->GetDeviceState(state, sizeof state), InputResult::Ok);
    EXPECT_EQ(state[0x1C], 0x80);  // the state follows the system keyboard
}

// The count of 2 is the number of Acquire calls that still answer InputLost; the third succeeds.
// Records from before the loss are discarded.
TEST_F(InputTest, ALostDeviceAnswersInputLostUntilItCanBeAcquiredAgain) {
    auto mouse = Open(InputDeviceKind::Mouse, 16);
    FeedMouseWheel(120);
    SimulateInputLost(InputDeviceKind::Mouse, 2);
    Read(*mouse, 8, InputResult::InputLost);
    EXPECT_EQ(mouse->Acquire(), InputResult::InputLost);
    EXPECT_EQ(mouse->Acquire(), InputResult::InputLost);
    EXPECT_EQ(mouse->Acquire(), InputResult::Ok);
    EXPECT_TRUE(Read(*mouse, 8).empty());  // records of before the loss are gone
}

TEST_F(InputTest, InjectedFaultsAnswerOnceAtTheirStep) {
    struct Case {
        InputStep step;
        InputDeviceKind kind;
    };
    const Case cases[] = {{InputStep::CreateDevice, InputDeviceKind::Mouse},
                          {InputStep::SetDataFormat, InputDeviceKind::Keyboard},
                          {InputStep::SetCooperativeLevel, InputDeviceKind::Mouse},
                          {InputStep::SetBufferSize, InputDeviceKind::Keyboard}};
    for (const Case& c : cases) {
        InjectInputFault(c.step, c.kind, InputResult::Failed);
        std::unique_ptr<InputDevice> device;
        std::int32_t result = system->CreateDevice(c.kind, device);
        if (c.step != InputStep::CreateDevice) {
            ASSERT_EQ(result, InputResult::Ok);
            // All three steps are called in order, and the result of the faulted one is picked by
            // its distance from SetDataFormat, so SetBufferSize is index 2. This relies on those
            // three steps being consecutive in InputStep.
            std::int32_t results[] = {device->SetDataFormat(c.kind), device->SetCooperativeLevel(0, CooperativeBackground),
                                      device->SetBufferSize(8)};
            result = results[static_cast<int>(c.step) - static_cast<int>(InputStep::SetDataFormat)];
        }
        EXPECT_EQ(result, InputResult::Failed) << static_cast<int>(c.step);
        // Only once.
        std::unique_ptr<InputDevice> again;
        // A second device goes through cleanly, which shows each fault fires only once.
        ASSERT_EQ(system->CreateDevice(c.kind, again), InputResult::Ok);
        EXPECT_EQ(again->SetDataFormat(c.kind), InputResult::Ok);
        EXPECT_EQ(again->SetBufferSize(8), InputResult::Ok);
    }
    InjectInputFault(InputStep::CreateSystem, InputDeviceKind::Keyboard, InputResult::Failed);
    std::unique_ptr<InputSystem> failed;
    EXPECT_EQ(InputSystem::Create(failed), InputResult::Failed);
    // A failed Create leaves the pointer empty.
    EXPECT_FALSE(failed);
}
