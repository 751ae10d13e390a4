#pragma once

// The engine's device-independent input state. Every part of the system asks
// for keys and mouse buttons by their names in KeyNames ("MOUSE1", "ENTER",
// "ESCAPE"...; any case), and reads the cursor, the mouse motion and the wheel
// once per frame from here. Per name it keeps whether the key is down and
// whether it went down since the last ClearPressedKeys; names outside the
// table answer false.
//
// The platform subclass (Controls_DI7) reads the devices, feeds transitions in
// through its SetKeyState and then calls Update; the Engine calls Update from
// its begin-frame step and ClearPressedKeys from its end-frame step. The
// cursor is in client pixels of the main window (origin top-left, y down);
// motion and wheel are this frame's device counts, positive Y away from the
// user unless "c_invert_mouse" is set. After DisableInput every key query
// answers false until no key is held (see Update). Nothing here fails or
// throws. Main thread only; the pointers given are not owned.

#include "engine/PendingKey.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brassmoth {

class Config;
class MessageManager;
class TimerManager;
class Window;

class Controls {
public:
    Controls(MessageManager* log, TimerManager* timers, Config* config, Window* window);
    // Shows the cursor again.
    virtual ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // Cursor, wheel and release work of the frame, after the devices were read.
    virtual void Update();
    // Ends the frame: every pressed flag and the window's pending key go.
    virtual void ClearPressedKeys();

    bool IsKeyDown(const std::string& name) const;
    bool IsKeyPressed(const std::string& name) const;
    bool IsAnyKeyDown() const;
    bool IsAnyKeyPressed() const;
    void DisableInput();
    bool IsInputDisabled() const { return inputDisabled; }
    // The window's last key (isCharacter 0) or typed character (1) of this
    // frame; false, with the outputs untouched, while disabled or when none.
    bool GetPendingKey(std::uint16_t& code, std::uint8_t& isCharacter) const;
    // Every key and typed character the window received this frame, in the
    // order they came, so that keys pressed and released within one frame
    // all reach text entry; empty while disabled.
    const std::vector<PendingKey>& GetPendingKeys() const;

    // The cursor in client pixels. In a frame that took a mouse button's press
    // or release, the place where the last of them happened (and in the frame
    // after one that took both, where the release first reads): motion taken
    // with it must not move a click off its button.
    Vector2 GetCursorPosition() const;
    void SetCursorPosition(const Vector2& position);
    const Vector2& GetMouseMovement() const { return deviceMotion; }
    std::int32_t GetWheelDelta() const { return wheelDelta; }
    // The cursor's movement in pixels at the last Update (Y flipped as motion).
    const Vector2& GetCursorDelta() const { return cursorDelta; }
    bool IsCursorVisible() const { return cursorVisible; }
    void SetCursorVisible(bool visible);
    // Moves the platform's cursor display count one step towards the flag:
    // it rests at 10 while visible and at -10 while hidden.
    void SyncCursorVisibility();

protected:
    MessageManager* log;
    TimerManager* timers;
    Config* config;
    Window* window;
    const std::uint8_t* invertMouse;
    bool cursorVisible = true;
    bool mouseLock = false;
    Vector2 sensitivity{1.0f, 1.0f};
    std::map<std::string, bool> downKeys;
    std::map<std::string, bool> pressedKeys;
    std::vector<std::string> mouseButtonNames;
    std::int32_t wheelDelta = 0;
    bool wheelLatch = false;
    Vector2 deviceMotion;
    Vector2 cursorDelta;
    std::int32_t lastCursorX = 0;
    std::int32_t lastCursorY = 0;
    bool inputDisabled = false;
    float disabledTime = 0.0f;
    // Where this frame's last button press or release happened (client pixels).
    bool hasButtonPoint = false;
    Vector2 buttonPoint;
};

}  // namespace Brassmoth
