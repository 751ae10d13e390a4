/*
 * Queues SDL events as if the window system had sent them, and writes test overrides into the
 * window layer's shared state. Each Push function starts from a zero-filled SDL_Event and sets
 * only the fields its kind needs. It addresses the event through SDLId to the SDL window behind a
 * WindowHandle, and ends in Push, which stamps the time and queues it. The focus and key-state
 * functions write straight into the record returned by Layer().
 */
#include "platform/WindowTestHooks.h"

#include "platform/WindowInternal.h"

#include <cstring>
#include <utility>

namespace Platform {

namespace {

// Gives 0 when the layer finds no window for the handle, so an event for an unknown or closed
// handle carries window ID 0.
Uint32 SDLId(WindowHandle window) {
    SDL_Window* sdl = FindWindow(window) ? FindWindow(window)->sdl : nullptr;
    return sdl ? SDL_GetWindowID(sdl) : 0;
}

// Every pushed event gets the current tick count as its timestamp, because the callers leave that
// field zero.
void Push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

}  // namespace

void PushKeyEvent(WindowHandle window, const std::string& scancodeName, bool down, bool alt, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDLId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    // SDL_GetScancodeFromName gives SDL_SCANCODE_UNKNOWN for a name it does not know; the key code
    // is then derived from the scancode through the current keyboard layout, so both fields agree
    // as in a real key event.
    event.key.keysym.scancode = SDL_GetScancodeFromName(scancodeName.c_str());
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    Push(event);
}

void PushTextEvent(WindowHandle window, const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDLId(window);
    // The event is zero-filled and at most the buffer size minus one bytes are copied, so the last
    // byte stays zero and a longer text is cut short.
    std::strncpy(event.text.text, utf8.c_str(), sizeof event.text.text - 1);
    Push(event);
}

void PushWindowEvent(WindowHandle window, WindowEventKind kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDLId(window);
    switch (kind) {
    case WindowEventKind::Close:
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    case WindowEventKind::Minimized:
        event.window.event = SDL_WINDOWEVENT_MINIMIZED;
        break;
    case WindowEventKind::Restored:
        event.window.event = SDL_WINDOWEVENT_RESTORED;
        break;
    case WindowEventKind::Maximized:
        event.window.event = SDL_WINDOWEVENT_MAXIMIZED;
        break;
    case WindowEventKind::FocusGained:
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case WindowEventKind::FocusLost:
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    }
    Push(event);
}

void PushQuitEvent() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
}

void PushMouseButton(WindowHandle window, int button, bool down) {
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    // A number outside 0 to 4 pushes nothing, which also keeps the index into buttons in range.
    if (button < 0 || button >= 5)
        return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDLId(window);
    event.button.button = buttons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    // As a real event, it tells where the pointer is, in the window's own
    // coordinates.
    int x = 0, y = 0, left = 0, top = 0;
    GetCursorPos(x, y);
    if (NativeWindow* native = FindWindow(window))
        WindowPointToScreen(native->sdl, left, top);
    // Screen cursor minus the window's screen origin: cursor (500, 300) with origin (100, 50)
    // gives (400, 250); for an unknown handle left and top stay 0 and the screen point is used
    // unchanged.
    event.button.x = x - left;
    event.button.y = y - top;
    Push(event);
}

void PushMouseMotion(WindowHandle window, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDLId(window);
    // Only the relative movement is set; the absolute position and button state stay zero.
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
}

void PushMouseWheel(WindowHandle window, int notches, bool flipped) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDLId(window);
    event.wheel.y = notches;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void SetFocusGate(std::function<void(const std::function<void()>& step)> gate) {
    Layer().focusGate = std::move(gate);
}

void ForceFocus(WindowHandle window) {
    // The flag is kept apart from the window so that NoWindow itself can be forced as the answer.
    Layer().focusForced = true;
    Layer().forcedFocus = window;
}

void ReleaseFocus() {
    Layer().focusForced = false;
    Layer().forcedFocus = NoWindow;
}

void ResetKeyState() {
    Layer().keysHeld.fill(false);
}

}  // namespace Platform
