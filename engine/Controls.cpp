/*
 * Holds the per-name down and pressed maps that the platform subclass fills, and answers key
 * queries from them after upper-casing the name. It also does each frame's cursor work: the pixel
 * delta, re-centring under mouse lock, sensitivity scaling, the Y flip, the one-frame wheel,
 * ending a disabled spell and cursor visibility. Both maps hold exactly the KeyNames names from
 * construction on. ClearPressedKeys ends the frame and decides whether the button point carries
 * over.
 */
#include "engine/Controls.h"

#include "engine/Config.h"
#include "engine/KeyNames.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "platform/Window.h"

#include <cmath>

namespace Brassmoth {

// invertMouse points into the Config, so a change of the setting takes effect at the next Update.
Controls::Controls(MessageManager* log, TimerManager* timers, Config* config, Window* window)
    : log(log), timers(timers), config(config), window(window), invertMouse(&config->invertMouse) {
    for (const KeyName& key : KeyNames)
        downKeys[key.name] = false;
    pressedKeys = downKeys;
    for (std::size_t button = 0; button < MouseButtonNameCount; ++button)
        mouseButtonNames.push_back(KeyNames[button].name);
    // Seeds the last position so that the first delta covers only motion since construction.
    int x = 0, y = 0;
    Platform::GetCursorPos(x, y);
    lastCursorX = x;
    lastCursorY = y;
}

Controls::~Controls() {
    SetCursorVisible(true);
}

bool Controls::IsKeyDown(const std::string& name) const {
    if (inputDisabled)
        return false;
    std::string key = ToUpperCopy(name);
    // The at() below cannot miss: pressedKeys was copied from downKeys, and neither map gains
    // names.
    auto down = downKeys.find(key);
    if (down == downKeys.end())
        return false;
    // Down and up again within one frame still reads as down in that frame.
    return down->second || pressedKeys.at(key);
}

bool Controls::IsKeyPressed(const std::string& name) const {
    if (inputDisabled)
        return false;
    auto pressed = pressedKeys.find(ToUpperCopy(name));
    return pressed != pressedKeys.end() && pressed->second;
}

bool Controls::IsAnyKeyDown() const {
    if (inputDisabled)
        return false;
    for (const auto& key : downKeys)
        if (key.second || pressedKeys.at(key.first))
            return true;
    return false;
}

bool Controls::IsAnyKeyPressed() const {
    if (inputDisabled)
        return false;
    for (const auto& key : pressedKeys)
        if (key.second)
            return true;
    return false;
}

void Controls::DisableInput() {
    inputDisabled = true;
}

bool Controls::GetPendingKey(std::uint16_t& code, std::uint8_t& isCharacter) const {
    if (inputDisabled || !window->HasPendingKey())
        return false;
    code = window->GetPendingKey();
    isCharacter = window->IsPendingCharacter() ? 1 : 0;
    return true;
}

const std::vector<PendingKey>& Controls::GetPendingKeys() const {
    // A static empty list lets a reference be returned while input is disabled.
    static const std::vector<PendingKey> none;
    return inputDisabled ? none : window->GetPendingKeys();
}

Vector2 Controls::GetCursorPosition() const {
    if (hasButtonPoint)
        return buttonPoint;
    int x = 0, y = 0;
    Platform::GetCursorPos(x, y);
    Platform::ScreenToClient(window->GetHandle(), x, y);
    return Vector2(static_cast<float>(x), static_cast<float>(y));
}

void Controls::SetCursorPosition(const Vector2& position) {
    int x = static_cast<int>(position.x);
    int y = static_cast<int>(position.y);
    Platform::ClientToScreen(window->GetHandle(), x, y);
    Platform::SetCursorPos(x, y);
}

void Controls::Update() {
    int x = 0, y = 0;
    Platform::GetCursorPos(x, y);
    // Screen pixels moved since the position stored at the end of the last Update.
    cursorDelta = Vector2(static_cast<float>(x - lastCursorX), static_cast<float>(y - lastCursorY));

    if (mouseLock) {
        Platform::Rect rect{};
        Platform::GetWindowRect(window->GetHandle(), rect);
        // Half the window rectangle's size, taken as client coordinates and converted to screen
        // ones, puts the cursor near the client centre.
        SetCursorPosition(Vector2(0.5f * static_cast<float>(rect.right - rect.left),
                                  0.5f * static_cast<float>(rect.bottom - rect.top)));
    } else if (sensitivity.NotEquals(Vector2(1.0f, 1.0f))) {
        // Scales the raw move: a delta of (10, 4) with sensitivity (0.5, 0.5) places the cursor 5
        // and 2 pixels from the last position, while cursorDelta keeps the raw delta.
        Platform::SetCursorPos(lastCursorX + static_cast<int>(cursorDelta.x * sensitivity.x),
                               lastCursorY + static_cast<int>(cursorDelta.y * sensitivity.y));
    }

    // Re-read after any move, so the next delta starts where the cursor was put.
    Platform::GetCursorPos(x, y);
    lastCursorX = x;
    lastCursorY = y;

    if (!*invertMouse) {
        cursorDelta.y = -cursorDelta.y;
        deviceMotion.y = -deviceMotion.y;
    }

    // A wheel value is reported in the frame it arrives; the next frame always
    // reads 0.
    if (wheelLatch) {
        // Example: a wheel value of 120 sets the latch, and the next Update zeroes both the value
        // and the latch.
        wheelDelta = 0;
        wheelLatch = false;
    } else {
        wheelLatch = wheelDelta != 0;
    }

    if (inputDisabled) {
        // The flag is dropped first because IsAnyKeyDown answers false while it is set. Input
        // stays disabled while a key is pending, down or pressed.
        inputDisabled = false;
        inputDisabled = window->HasPendingKey() || IsAnyKeyDown();
    }
    if (!inputDisabled) {
        disabledTime = 0.0f;
    } else {
        disabledTime += timers->GetDelta();
        // After more than two seconds still disabled, all 256 virtual keys are polled directly,
        // with the high bit meaning held; input comes back once none is held.
        if (disabledTime > 2.0f) {
            bool held = false;
            for (int virtualKey = 0; virtualKey < 256 && !held; ++virtualKey)
                held = (Platform::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
            if (!held) {
                inputDisabled = false;
                disabledTime = 0.0f;
            }
        }
    }

    SyncCursorVisibility();
}

void Controls::ClearPressedKeys() {
    // A button pressed and released within this frame read as down in it; its
    // release shows in the next frame, which still judges it where it happened.
    bool releaseStillToShow = false;
    // A button still flagged pressed but no longer down went down and up within this frame, and
    // only then is the point kept for the next frame.
    for (const std::string& name : mouseButtonNames)
        releaseStillToShow = releaseStillToShow || (pressedKeys[name] && !downKeys[name]);
    hasButtonPoint = hasButtonPoint && releaseStillToShow;
    for (auto& key : pressedKeys)
        key.second = false;
    window->ClearPendingKey();
}

void Controls::SetCursorVisible(bool visible) {
    cursorVisible = visible;
    SyncCursorVisibility();
}

void Controls::SyncCursorVisibility() {
    if (cursorVisible) {
        // Repeated until the count reaches 0, however far below zero it started.
        int count = Platform::ShowCursor(true);
        while (count < 0)
            count = Platform::ShowCursor(true);
        if (count > 10)
            Platform::ShowCursor(false);
    } else {
        int count = Platform::ShowCursor(false);
        while (count >= 0)
            count = Platform::ShowCursor(false);
        if (count < -10)
            Platform::ShowCursor(true);
    }
}

}  // namespace Brassmoth
