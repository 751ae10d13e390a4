#pragma once

// The input device layer: the system keyboard and mouse, read each frame into
// the key states by name, the mouse motion and the wheel of Controls. Devices
// are buffered (8 keyboard, 16 mouse records; at most 8 read per frame, the
// rest in later frames) unless buffering cannot be set, then read as
// immediate states. A buffered read that fails (a lost device, an overflow)
// re-acquires the device and reads its immediate state for that frame.
//
// A failure to create the input object or a device, or to set a data format or
// cooperative level, is fatal (MessageManager::Fatal). Input reaches the
// devices only while the game window has the focus: the window system gives
// input to the focused window only. Main thread only.

#include "engine/Controls.h"
#include "platform/Input.h"

#include <map>
#include <memory>
#include <string>

namespace Brassmoth {

class Controls_DI7 : public Controls {
public:
    Controls_DI7(MessageManager* log, TimerManager* timers, Config* config, Window* window, std::uint8_t buffered);
    ~Controls_DI7() override;

    // Reads both devices, then Controls::Update.
    void Update() override;
    void ClearPressedKeys() override;
    // One transition: down sets the down and pressed flags of a name that was
    // up; up clears the down flag only. Names outside the table are ignored.
    void SetKeyState(const std::string& name, bool down);

    bool IsKeyboardBuffered() const { return keyboardBuffered; }
    bool IsMouseBuffered() const { return mouseBuffered; }

private:
    // Data format, cooperative level, buffer and acquisition of one device;
    // buffered is cleared when the buffer cannot be set.
    void SetUpDevice(Platform::InputDevice& device, std::uint32_t bufferSize, bool& buffered);
    void ReadKeyboard();
    void ReadMouse();
    // The cursor of this frame becomes the place of the button record with
    // this sequence number, when the window layer kept one.
    void TakeButtonPoint(std::uint32_t sequence);

    std::unique_ptr<Platform::InputSystem> input;
    std::unique_ptr<Platform::InputDevice> keyboard;
    std::unique_ptr<Platform::InputDevice> mouse;
    std::map<std::string, int> nameToCode;
    std::map<int, std::string> codeToName;
    bool keyboardBuffered;
    bool mouseBuffered;
};

}  // namespace Brassmoth
