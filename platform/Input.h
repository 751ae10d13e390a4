#pragma once

// Keyboard and mouse devices on the model of DirectInput 7: an input object
// creates devices; a device gets a data format, a cooperative level and an
// optional event buffer, is acquired, and is then read either as an immediate
// state or as buffered records. Results use DirectInput's numbering.
//
// Devices are fed by the window layer's message pump (from SDL events of the
// focused window) or directly by tests through the Feed functions below, so
// the devices work without a display. Input of a window in the background is
// not delivered: SDL gives input to the focused window only.
//
// Main thread only. Devices live until their owner destroys them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

namespace InputResult {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t BufferOverflow = 1;  // success: records were dropped
constexpr std::int32_t NotAcquired = static_cast<std::int32_t>(0x8007000Cu);
constexpr std::int32_t InputLost = static_cast<std::int32_t>(0x8007001Eu);
constexpr std::int32_t InvalidParameter = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t Failed = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t NotBuffered = static_cast<std::int32_t>(0x80040207u);
}  // namespace InputResult

enum class InputDeviceKind { Keyboard, Mouse };

// Cooperative-level flags.
constexpr std::uint32_t CooperativeNonExclusive = 0x02;
constexpr std::uint32_t CooperativeBackground = 0x08;

// One buffered event: the key's keyboard code, or the mouse offset (0 X, 4 Y,
// 8 wheel, 12 + n button n); data is 0x80 or 0 for keys and buttons, a signed
// count for the axes (the wheel moves 120 per notch).
struct InputRecord {
    std::uint32_t offset;
    std::uint32_t data;
    std::uint32_t timeStamp;  // GetMilliseconds() when the event arrived
    std::uint32_t sequence;
};
static_assert(sizeof(InputRecord) == 16, "records are 16 bytes");

constexpr std::size_t KeyboardStateSize = 256;
constexpr std::uint32_t MouseOffsetX = 0, MouseOffsetY = 4, MouseOffsetWheel = 8, MouseOffsetButton0 = 12;
constexpr int MouseButtonCount = 8;

// The mouse's immediate state: motion and wheel since the previous state read.
struct MouseState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::uint8_t buttons[MouseButtonCount];
};
static_assert(sizeof(MouseState) == 20, "the mouse state is 20 bytes");

class InputDevice {
public:
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    InputDeviceKind GetKind() const { return kind; }

    // The format must match the device's kind (keyboard state or mouse state).
    std::int32_t SetDataFormat(InputDeviceKind format);
    // window is a window-layer handle (the desktop's included); flags as above.
    std::int32_t SetCooperativeLevel(std::uint32_t window, std::uint32_t flags);
    // Room for this many records; 0 turns buffering off.
    std::int32_t SetBufferSize(std::uint32_t records);
    std::int32_t Acquire();
    std::int32_t Unacquire();
    // Moves up to count records (in: room, out: records moved) out of the
    // buffer, oldest first. Answers BufferOverflow once after records were
    // dropped because the buffer was full (the oldest are kept).
    std::int32_t GetDeviceData(InputRecord* records, std::uint32_t& count);
    // Copies the immediate state (256 bytes, or a MouseState); size must match.
    std::int32_t GetDeviceState(void* state, std::size_t size);

private:
    friend class InputSystem;
    friend struct InputFeed;
    explicit InputDevice(InputDeviceKind kind);

    void Append(std::uint32_t offset, std::uint32_t data);
    void AddMotion(std::uint32_t offset, std::int32_t amount);

    InputDeviceKind kind;
    bool formatSet = false;
    bool cooperativeLevelSet = false;
    bool acquired = false;
    bool lost = false;
    bool overflowed = false;
    std::uint32_t capacity = 0;
    std::vector<InputRecord> buffer;
    std::int32_t motionX = 0, motionY = 0, wheel = 0;
};

// The input object.
class InputSystem {
public:
    static std::int32_t Create(std::unique_ptr<InputSystem>& system);
    std::int32_t CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& device);

private:
    InputSystem() = default;
};

// Feeding: each reaches every acquired device of its kind. A key or button
// that is already in the state fed changes nothing (key repeats give no
// record). Motion that follows motion adds into the X and Y records at the
// tail of a buffer, so a run of motion takes one record per axis.
void FeedKey(int keyboardCode, bool down);
void FeedMouseButton(int button, bool down);
// The same, from an event that tells where the pointer was on the screen when
// the button went down or up: the records it makes keep that place.
void FeedMouseButton(int button, bool down, int screenX, int screenY);
// Where the pointer was on the screen when the button record with this
// sequence number was made; false for a record that kept no place (keys,
// motion, a button fed without one, or one long gone).
bool GetRecordPoint(std::uint32_t sequence, int& screenX, int& screenY);
void FeedMouseMotion(std::int32_t dx, std::int32_t dy);
void FeedMouseWheel(std::int32_t units);
// Whether the system keyboard or mouse holds a key or button down now.
bool IsKeyHeld(int keyboardCode);
bool IsMouseButtonHeld(int button);

// Test hooks. Each fault answers its result once, at the next matching call.
enum class InputStep { CreateSystem, CreateDevice, SetDataFormat, SetCooperativeLevel, SetBufferSize };
void InjectInputFault(InputStep step, InputDeviceKind kind, std::int32_t result);
// Devices of the kind lose their acquisition: reads answer InputLost and the
// next acquireFailures calls of Acquire answer InputLost too.
void SimulateInputLost(InputDeviceKind kind, int acquireFailures);
// Releases every key and button and clears every fault (between tests).
void ResetInput();

}  // namespace Platform
