/*
 * Emulates keyboard and mouse devices around one function-local InputState that holds the held
 * keys and buttons, the registered devices, a record sequence counter, the screen points of recent
 * button records and injected test faults. The Feed functions update the held state and, through
 * InputFeed, append records to every acquired device of their kind. Devices serve those records
 * through GetDeviceData, or the held state and accumulated motion through GetDeviceState. A device
 * needs its data format set before Acquire succeeds, and a simulated loss clears its buffer until
 * the next successful Acquire.
 */
#include "platform/Input.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Platform {

namespace {

// One injected result, matched by step and, for every step but CreateSystem, by device kind.
struct Fault {
    InputStep step;
    InputDeviceKind kind;
    std::int32_t result;
};

// The screen point of a button record, by its sequence number.
struct RecordPoint {
    std::uint32_t sequence = 0;
    int x = 0, y = 0;
};
constexpr std::size_t RecordPointCount = 64;  // more than the records a mouse buffer holds

struct InputState {
    std::vector<InputDevice*> devices;
    std::array<std::uint8_t, KeyboardStateSize> keys{};
    std::array<std::uint8_t, MouseButtonCount> buttons{};
    // Last sequence number handed out; each record appended to any device takes the next one, so
    // keyboard and mouse share the numbering.
    std::uint32_t sequence = 0;
    // Ring indexed by sequence modulo 64: record 70 sits in slot 6 until a later button record
    // numbered 134, 198 and so on takes that slot.
    std::array<RecordPoint, RecordPointCount> points{};
    std::vector<Fault> faults;
    // Remaining Acquire calls that answer InputLost, one count per kind and shared by every device
    // of that kind.
    int acquireFailures[2] = {0, 0};
};

// A function-local static, so the state exists before any device's constructor registers itself.
InputState& State() {
    static InputState state;
    return state;
}

int KindIndex(InputDeviceKind kind) {
    return kind == InputDeviceKind::Keyboard ? 0 : 1;
}

// The injected result for this step, or Ok when none is waiting.
std::int32_t TakeFault(InputStep step, InputDeviceKind kind) {
    auto& faults = State().faults;
    for (auto fault = faults.begin(); fault != faults.end(); ++fault) {
        // The first matching fault in injection order wins. A fault whose result is Ok is still
        // consumed, and the caller then goes on as if none had been injected.
        if (fault->step == step && (step == InputStep::CreateSystem || fault->kind == kind)) {
            std::int32_t result = fault->result;
            faults.erase(fault);
            return result;
        }
    }
    return InputResult::Ok;
}

}  // namespace

// Gives the feed functions access to the devices' buffers.
struct InputFeed {
    // Visits devices in construction order and skips unacquired ones, so input fed while a device
    // is unacquired is never seen by it.
    template <typename Action>
    static void ForEachAcquired(InputDeviceKind kind, Action action) {
        for (InputDevice* device : State().devices)
            if (device->kind == kind && device->acquired)
                action(*device);
    }
    static void Append(InputDevice& device, std::uint32_t offset, std::uint32_t data) { device.Append(offset, data); }
    // The immediate-state totals always grow, but a buffered record is touched only for a nonzero
    // axis, so a purely horizontal move leaves Y's record alone.
    static void AddMotion(InputDevice& device, std::int32_t dx, std::int32_t dy) {
        device.motionX += dx;
        device.motionY += dy;
        if (dx != 0)
            device.AddMotion(MouseOffsetX, dx);
        if (dy != 0)
            device.AddMotion(MouseOffsetY, dy);
    }
    // Unacquire empties the buffer and totals first; lost then makes reads answer InputLost until
    // Acquire clears it.
    static void Lose(InputDevice& device) {
        device.Unacquire();
        device.lost = true;
    }
    // Each wheel call appends a new record carrying the signed units as unsigned bits, unlike
    // motion, which merges.
    static void AddWheel(InputDevice& device, std::int32_t units) {
        device.wheel += units;
        device.Append(MouseOffsetWheel, static_cast<std::uint32_t>(units));
    }
};

// Registers the device in the list the feed functions walk; the destructor removes the pointer.
InputDevice::InputDevice(InputDeviceKind kind) : kind(kind) {
    State().devices.push_back(this);
}

InputDevice::~InputDevice() {
    auto& devices = State().devices;
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

// An injected fault is answered before the format is compared with the kind.
std::int32_t InputDevice::SetDataFormat(InputDeviceKind format) {
    if (std::int32_t fault = TakeFault(InputStep::SetDataFormat, kind))
        return fault;
    if (format != kind)
        return InputResult::InvalidParameter;
    formatSet = true;
    return InputResult::Ok;
}

// The window handle is ignored and any nonzero flags are accepted; Acquire does not check
// cooperativeLevelSet.
std::int32_t InputDevice::SetCooperativeLevel(std::uint32_t, std::uint32_t flags) {
    if (std::int32_t fault = TakeFault(InputStep::SetCooperativeLevel, kind))
        return fault;
    if (flags == 0)
        return InputResult::InvalidParameter;
    cooperativeLevelSet = true;
    return InputResult::Ok;
}

// Shrinking keeps the oldest records and drops the newest, and the overflowed flag is left as it
// was.
std::int32_t InputDevice::SetBufferSize(std::uint32_t records) {
    if (std::int32_t fault = TakeFault(InputStep::SetBufferSize, kind))
        return fault;
    capacity = records;
    if (buffer.size() > capacity)
        buffer.resize(capacity);
    return InputResult::Ok;
}

// While failures remain for the kind, each call uses one up and answers InputLost:
// SimulateInputLost(kind, 2) makes two calls fail and the third succeed.
std::int32_t InputDevice::Acquire() {
    if (!formatSet)
        return InputResult::InvalidParameter;
    int& failures = State().acquireFailures[KindIndex(kind)];
    if (failures > 0) {
        --failures;
        return InputResult::InputLost;
    }
    acquired = true;
    lost = false;
    return InputResult::Ok;
}

std::int32_t InputDevice::Unacquire() {
    acquired = false;
    buffer.clear();
    motionX = motionY = wheel = 0;
    return InputResult::Ok;
}

// Checks run in the order lost, not acquired, unbuffered, null array, and each failure returns
// with count 0. A null array is accepted when room is 0, and then nothing moves.
std::int32_t InputDevice::GetDeviceData(InputRecord* records, std::uint32_t& count) {
    std::uint32_t room = count;
    count = 0;
    if (lost)
        return InputResult::InputLost;
    if (!acquired)
        return InputResult::NotAcquired;
    if (capacity == 0)
        return InputResult::NotBuffered;
    if (!records && room > 0)
        return InputResult::InvalidParameter;
    // With room 10 and 3 records buffered, all 3 move and the buffer empties; with room 2, the two
    // oldest move and the third stays.
    count = std::min<std::uint32_t>(room, static_cast<std::uint32_t>(buffer.size()));
    std::copy(buffer.begin(), buffer.begin() + count, records);
    buffer.erase(buffer.begin(), buffer.begin() + count);
    // The overflow is reported by the first read after it, even one that moves no records, then
    // cleared.
    bool reportOverflow = overflowed;
    overflowed = false;
    return reportOverflow ? InputResult::BufferOverflow : InputResult::Ok;
}

std::int32_t InputDevice::GetDeviceState(void* state, std::size_t size) {
    if (lost)
        return InputResult::InputLost;
    if (!acquired)
        return InputResult::NotAcquired;
    if (!state)
        return InputResult::InvalidParameter;
    // The keyboard state is the shared key array, the same for every keyboard device.
    if (kind == InputDeviceKind::Keyboard) {
        if (size != KeyboardStateSize)
            return InputResult::InvalidParameter;
        std::memcpy(state, State().keys.data(), KeyboardStateSize);
        return InputResult::Ok;
    }
    if (size != sizeof(MouseState))
        return InputResult::InvalidParameter;
    MouseState mouse{};
    mouse.x = motionX;
    mouse.y = motionY;
    mouse.z = wheel;
    std::memcpy(mouse.buttons, State().buttons.data(), MouseButtonCount);
    std::memcpy(state, &mouse, sizeof mouse);
    // Relative axes: the next read reports only what moves after this one.
    motionX = motionY = wheel = 0;
    return InputResult::Ok;
}

// A full or unbuffered device gets no record and sequence stays unchanged, which is how FeedButton
// tells that no record was made.
void InputDevice::Append(std::uint32_t offset, std::uint32_t data) {
    if (capacity == 0)
        return;
    if (buffer.size() >= capacity) {
        overflowed = true;  // the oldest records are kept
        return;
    }
    buffer.push_back({offset, data, GetMilliseconds(), ++State().sequence});
}

// Walks back only over the tail's run of X and Y records, and the first other record stops the
// walk. With a tail of X:3, Y:2, adding 1 to X gives X:4 and no new record; after a button record,
// the same call appends a new X:1. A merged record keeps its first time stamp and sequence, and
// merging still works when the buffer is full.
void InputDevice::AddMotion(std::uint32_t offset, std::int32_t amount) {
    for (auto record = buffer.rbegin(); record != buffer.rend(); ++record) {
        if (record->offset != MouseOffsetX && record->offset != MouseOffsetY)
            break;
        if (record->offset == offset) {
            record->data = static_cast<std::uint32_t>(static_cast<std::int32_t>(record->data) + amount);
            return;
        }
    }
    Append(offset, static_cast<std::uint32_t>(amount));
}

// The out parameter is emptied before the fault check, so a failed create leaves it null; the kind
// passed has no effect for this step.
std::int32_t InputSystem::Create(std::unique_ptr<InputSystem>& system) {
    system.reset();
    if (std::int32_t fault = TakeFault(InputStep::CreateSystem, InputDeviceKind::Keyboard))
        return fault;
    system.reset(new InputSystem());
    return InputResult::Ok;
}

// On success the new device is registered but unacquired, with no format and no buffer.
std::int32_t InputSystem::CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& device) {
    device.reset();
    if (std::int32_t fault = TakeFault(InputStep::CreateDevice, kind))
        return fault;
    device.reset(new InputDevice(kind));
    return InputResult::Ok;
}

// Code 0 and codes from 256 on are ignored.
void FeedKey(int keyboardCode, bool down) {
    if (keyboardCode <= 0 || keyboardCode >= static_cast<int>(KeyboardStateSize))
        return;
    std::uint8_t value = down ? 0x80 : 0;
    std::uint8_t& held = State().keys[static_cast<std::size_t>(keyboardCode)];
    if (held == value)
        return;
    held = value;
    InputFeed::ForEachAcquired(InputDeviceKind::Keyboard, [&](InputDevice& device) {
        InputFeed::Append(device, static_cast<std::uint32_t>(keyboardCode), value);
    });
}

namespace {

void FeedButton(int button, bool down, const RecordPoint* point) {
    if (button < 0 || button >= MouseButtonCount)
        return;
    std::uint8_t value = down ? 0x80 : 0;
    InputState& state = State();
    std::uint8_t& held = state.buttons[static_cast<std::size_t>(button)];
    if (held == value)
        return;
    held = value;
    InputFeed::ForEachAcquired(InputDeviceKind::Mouse, [&](InputDevice& device) {
        // A point is stored only when the sequence moved, meaning this device really took a
        // record; each mouse device's record gets its own slot.
        const std::uint32_t before = state.sequence;
        InputFeed::Append(device, MouseOffsetButton0 + static_cast<std::uint32_t>(button), value);
        if (point && state.sequence != before)
            state.points[state.sequence % RecordPointCount] = {state.sequence, point->x, point->y};
    });
}

}  // namespace

void FeedMouseButton(int button, bool down) {
    FeedButton(button, down, nullptr);
}

void FeedMouseButton(int button, bool down, int screenX, int screenY) {
    const RecordPoint point{0, screenX, screenY};
    FeedButton(button, down, &point);
}

// Numbers start at 1, so 0 never names a record. A mismatch means a later button record took the
// slot or no point was ever stored there.
bool GetRecordPoint(std::uint32_t sequence, int& screenX, int& screenY) {
    const RecordPoint& point = State().points[sequence % RecordPointCount];
    if (sequence == 0 || point.sequence != sequence)
        return false;
    screenX = point.x;
    screenY = point.y;
    return true;
}

void FeedMouseMotion(std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0)
        return;
    InputFeed::ForEachAcquired(InputDeviceKind::Mouse,
                               [&](InputDevice& device) { InputFeed::AddMotion(device, dx, dy); });
}

void FeedMouseWheel(std::int32_t units) {
    if (units == 0)
        return;
    InputFeed::ForEachAcquired(InputDeviceKind::Mouse,
                               [&](InputDevice& device) { InputFeed::AddWheel(device, units); });
}

bool IsKeyHeld(int keyboardCode) {
    if (keyboardCode < 0 || keyboardCode >= static_cast<int>(KeyboardStateSize))
        return false;
    return State().keys[static_cast<std::size_t>(keyboardCode)] != 0;
}

bool IsMouseButtonHeld(int button) {
    if (button < 0 || button >= MouseButtonCount)
        return false;
    return State().buttons[static_cast<std::size_t>(button)] != 0;
}

void InjectInputFault(InputStep step, InputDeviceKind kind, std::int32_t result) {
    State().faults.push_back({step, kind, result});
}

// Every device of the kind is lost, acquired or not, and the count replaces any earlier one rather
// than adding to it.
void SimulateInputLost(InputDeviceKind kind, int acquireFailures) {
    for (InputDevice* device : State().devices) {
        if (device->GetKind() != kind)
            continue;
        InputFeed::Lose(*device);
    }
    State().acquireFailures[KindIndex(kind)] = acquireFailures;
}

// Devices, their buffers, the sequence counter and stored points are left as they are.
void ResetInput() {
    InputState& state = State();
    state.keys.fill(0);
    state.buttons.fill(0);
    state.faults.clear();
    state.acquireFailures[0] = state.acquireFailures[1] = 0;
}

}  // namespace Platform
