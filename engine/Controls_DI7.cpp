/*
 * Reads the keyboard and mouse through the platform's DirectInput wrapper and feeds the base
 * Controls. The constructor creates the input object and both devices, logging each step and
 * calling Fatal on a failure. Each Update reads the keyboard, then the mouse, then runs the base
 * Update. A buffered device takes up to eight change records per frame and turns them into
 * SetKeyState calls and motion and wheel sums. Immediate mode, or a failed buffered read, takes
 * the whole current state instead.
 */
#include "engine/Controls_DI7.h"

#include "engine/KeyNames.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "platform/Window.h"

#include <cstring>

namespace Brassmoth {

namespace {

constexpr std::uint32_t KeyboardBufferSize = 8;
constexpr std::uint32_t MouseBufferSize = 16;
constexpr std::uint32_t RecordsPerFrame = 8;
// Acquire is retried while the device answers "input lost", but not forever:
// a device that stays lost is read as empty for the frame.
constexpr int AcquireAttempts = 4;

// Stops at the first answer other than input lost, whether success or another failure; the outcome
// is not returned, and callers go on reading either way.
void Reacquire(Platform::InputDevice& device) {
    for (int attempt = 0; attempt < AcquireAttempts; ++attempt)
        if (device.Acquire() != Platform::InputResult::InputLost)
            return;
}

}  // namespace

// One flag sets both devices' mode, and SetUpDevice may turn either one off on its own.
Controls_DI7::Controls_DI7(MessageManager* log, TimerManager* timers, Config* config, Window* window,
                           std::uint8_t buffered)
    : Controls(log, timers, config, window), keyboardBuffered(buffered != 0), mouseBuffered(buffered != 0) {
    using Platform::InputDeviceKind;
    log->Message("Initialization of DirectInput devices...");
    log->Message("...Creating a DirectInput object...");
    if (Platform::InputSystem::Create(input) < 0)
        log->Fatal("Failed to create a DirectInput object");

    log->Message("...Keyboard:");
    log->Message("......Obtaining an interface to the system keyboard device...");
    if (input->CreateDevice(InputDeviceKind::Keyboard, keyboard) < 0)
        log->Fatal("Failed to obtain an interface to the system keyboard device");
    SetUpDevice(*keyboard, KeyboardBufferSize, keyboardBuffered);

    log->Message("...Mouse:");
    log->Message("......Obtaining an interface to the system mouse device...");
    if (input->CreateDevice(InputDeviceKind::Mouse, mouse) < 0)
        log->Fatal("Failed to obtain an interface to the system mouse device");
    SetUpDevice(*mouse, MouseBufferSize, mouseBuffered);

    for (const KeyName& key : KeyNames)
        nameToCode[key.name] = key.code;
    // codeToName takes only keyboard rows, because mouse buttons are identified by record offset
    // rather than by code.
    for (std::size_t row = MouseButtonNameCount; row < KeyNameCount; ++row)
        codeToName[KeyNames[row].code] = KeyNames[row].name;
}

void Controls_DI7::SetUpDevice(Platform::InputDevice& device, std::uint32_t bufferSize, bool& buffered) {
    log->Message("......Setting the data format...");
    if (device.SetDataFormat(device.GetKind()) < 0)
        log->Fatal("Failed to set the data format");
    log->Message("......Setting the cooperativity level...");
    // Non-exclusive background access on the desktop window lets the devices be read while the
    // game window lacks focus.
    if (device.SetCooperativeLevel(Platform::DesktopWindow,
                                   Platform::CooperativeNonExclusive | Platform::CooperativeBackground) < 0)
        log->Fatal("Failed to set the cooperativity level");
    if (buffered) {
        log->Message("......Setting the buffered mode...");
        if (device.SetBufferSize(bufferSize) < 0) {
            // The flag is a reference to the member, so a failed buffer size switches that device
            // to immediate reads for its whole life.
            buffered = false;
            log->Error("Failed to set the buffered mode, switching to the immediate mode");
        }
    }
    // The result is ignored; a later failed read reacquires the device.
    device.Acquire();
}

Controls_DI7::~Controls_DI7() {
    log->Message("\nDirectInput devices destroying:");
    log->Message("...Keyboard...");
    if (keyboard) {
        // Each device is unacquired before it is released, and the input object goes last.
        keyboard->Unacquire();
        keyboard.reset();
    }
    log->Message("...Mouse...");
    if (mouse) {
        mouse->Unacquire();
        mouse.reset();
    }
    log->Message("...DirectInput object...");
    input.reset();
    SetCursorVisible(true);
}

void Controls_DI7::Update() {
    ReadKeyboard();
    // Motion and wheel are zeroed before the mouse read because buffered records only add to them.
    // The base Update runs last because it uses both values and the key maps.
    deviceMotion = Vector2(0.0f, 0.0f);
    wheelDelta = 0;
    ReadMouse();
    Controls::Update();
}

void Controls_DI7::ReadKeyboard() {
    bool immediate = !keyboardBuffered;
    if (keyboardBuffered) {
        Platform::InputRecord records[RecordsPerFrame];
        std::uint32_t count = RecordsPerFrame;
        // count goes in as the array's capacity and comes back as the number of records read.
        if (keyboard->GetDeviceData(records, count) != Platform::InputResult::Ok) {
            // Lost, failed or overflowed: this frame's keys come from the state.
            Reacquire(*keyboard);
            immediate = true;
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                // A record's offset is the key code, and bit 0x80 of its data means down; codes
                // outside the table are skipped.
                auto name = codeToName.find(static_cast<int>(records[i].offset));
                if (name != codeToName.end())
                    SetKeyState(name->second, (records[i].data & 0x80) != 0);
            }
        }
    }
    if (!immediate)
        return;
    std::uint8_t state[Platform::KeyboardStateSize] = {};
    // A failed state read counts as all keys up, so held keys are released rather than left stuck.
    if (keyboard->GetDeviceState(state, sizeof state) < 0) {
        Reacquire(*keyboard);
        std::memset(state, 0, sizeof state);
    }
    for (std::size_t row = MouseButtonNameCount; row < KeyNameCount; ++row)
        SetKeyState(KeyNames[row].name, state[KeyNames[row].code] != 0);
}

void Controls_DI7::ReadMouse() {
    bool immediate = !mouseBuffered;
    if (mouseBuffered) {
        Platform::InputRecord records[RecordsPerFrame];
        std::uint32_t count = RecordsPerFrame;
        if (mouse->GetDeviceData(records, count) != Platform::InputResult::Ok) {
            Reacquire(*mouse);
            immediate = true;
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t offset = records[i].offset;
                // Axis and wheel data are signed counts summed over the frame's records, and
                // button offsets map by index onto mouseButtonNames.
                std::int32_t amount = static_cast<std::int32_t>(records[i].data);
                if (offset == Platform::MouseOffsetX)
                    deviceMotion.x += static_cast<float>(amount);
                else if (offset == Platform::MouseOffsetY)
                    deviceMotion.y += static_cast<float>(amount);
                else if (offset == Platform::MouseOffsetWheel)
                    wheelDelta += amount;
                else if (offset >= Platform::MouseOffsetButton0 &&
                         offset < Platform::MouseOffsetButton0 + MouseButtonNameCount) {
                    SetKeyState(mouseButtonNames[offset - Platform::MouseOffsetButton0], (records[i].data & 0x80) != 0);
                    TakeButtonPoint(records[i].sequence);
                }
            }
        }
    }
    if (!immediate)
        return;
    Platform::MouseState state{};
    if (mouse->GetDeviceState(&state, sizeof state) < 0) {
        Reacquire(*mouse);
        // A failed state read gives no buttons held and zero motion and wheel.
        state = Platform::MouseState{};
    }
    for (std::size_t button = 0; button < MouseButtonNameCount; ++button)
        SetKeyState(mouseButtonNames[button], state.buttons[button] != 0);
    // A buffered mouse in a fall-back frame reports no motion or wheel.
    if (!mouseBuffered) {
        deviceMotion = Vector2(static_cast<float>(state.x), static_cast<float>(state.y));
        wheelDelta = state.z;
    }
}

void Controls_DI7::TakeButtonPoint(std::uint32_t sequence) {
    int x = 0, y = 0;
    // The record's sequence number finds where the cursor was. Without it, the earlier point
    // stays; with several button records, the last one found wins.
    if (!Platform::GetRecordPoint(sequence, x, y))
        return;
    Platform::ScreenToClient(window->GetHandle(), x, y);
    buttonPoint = Vector2(static_cast<float>(x), static_cast<float>(y));
    hasButtonPoint = true;
}

void Controls_DI7::ClearPressedKeys() {
    // Adds nothing to the base.
    Controls::ClearPressedKeys();
}

void Controls_DI7::SetKeyState(const std::string& name, bool down) {
    auto key = downKeys.find(name);
    if (key == downKeys.end())
        return;
    // A release only clears down and leaves pressed, so a key pressed and released in one frame
    // still reads as down in it. Pressed is set only on an up-to-down change, so repeated down
    // reports do not raise it again.
    if (!down) {
        key->second = false;
    } else if (!key->second) {
        key->second = true;
        pressedKeys[name] = true;
    }
}

}  // namespace Brassmoth
