// The message pump: SDL events become window messages and device input.

#include "platform/CodePage.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/WindowInternal.h"

namespace Platform {

namespace {

// Messages leave the queue from the front in PeekMessage, so translated and posted messages are
// dispatched in the order they were queued.
void Queue(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    Layer().queue.push_back({window, message, wParam, lParam});
}

// Marks lParam of a maximise command that the window manager carried out.
constexpr std::intptr_t FromWindowManager = 1;

// Prefers the event's own window, then the window with focus, then the first top-level window;
// null only when none of these exists.
NativeWindow* TargetWindow(Uint32 windowId) {
    if (NativeWindow* window = FindWindowBySDLId(windowId))
        return window;
    if (NativeWindow* focused = FindWindow(Layer().focus))
        return focused;
    return MainWindow();
}

// Virtual key 0 means no key and codes of 256 or more are ignored, so keysHeld is never indexed
// out of range.
void SetKeyHeld(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < 256)
        Layer().keysHeld[static_cast<std::size_t>(virtualKey)] = down;
}

// The generic modifier is held while either side is.
void UpdateGenericModifier(int generic, int left, int right) {
    const auto& held = Layer().keysHeld;
    SetKeyHeld(generic, held[static_cast<std::size_t>(left)] || held[static_cast<std::size_t>(right)]);
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    int scancode = static_cast<int>(event.keysym.scancode);
    // Auto-repeats still become messages (with KeyRepeatBit) but never reach the keyboard device,
    // which sees one press and one release per key.
    if (!event.repeat)
        FeedKey(KeyboardCodeFromScancode(scancode), down);

    int virtualKey = VirtualKeyFromScancode(scancode);
    // The sided entry is set first and then all three generic modifiers are recomputed; e.g.
    // releasing LeftShift while RightShift is down leaves Shift held.
    if (int sided = SidedVirtualKeyFromScancode(scancode)) {
        SetKeyHeld(sided, down);
        UpdateGenericModifier(VirtualKey::Shift, VirtualKey::LeftShift, VirtualKey::RightShift);
        UpdateGenericModifier(VirtualKey::Control, VirtualKey::LeftControl, VirtualKey::RightControl);
        UpdateGenericModifier(VirtualKey::Menu, VirtualKey::LeftMenu, VirtualKey::RightMenu);
    } else {
        SetKeyHeld(virtualKey, down);
    }
    // Held state is recorded above even when no window can take the message.
    NativeWindow* window = TargetWindow(event.windowID);
    if (!window || virtualKey == 0)
        return;
    // Alt held or the Menu key makes a system key with KeyAltBit; F10 alone is a system key
    // without it, e.g. Alt+F4 down gives SysKeyDown, F4, KeyAltBit.
    bool alt = (event.keysym.mod & KMOD_ALT) != 0 || virtualKey == VirtualKey::Menu;
    bool system = alt || virtualKey == VirtualKey::F10;
    Message message =
        down ? (system ? Message::SysKeyDown : Message::KeyDown) : (system ? Message::SysKeyUp : Message::KeyUp);
    std::intptr_t lParam = (alt ? KeyAltBit : 0) | (event.repeat ? KeyRepeatBit : 0);
    Queue(window->handle, message, static_cast<std::uintptr_t>(virtualKey), lParam);
}

// UTF-8 text becomes one character message per byte of the current code
// page; characters the page cannot hold are dropped.
void TranslateText(const SDL_TextInputEvent& event) {
    NativeWindow* window = TargetWindow(event.windowID);
    if (!window)
        return;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(event.text);
    std::size_t length = SDL_strlen(event.text);
    std::size_t at = 0;
    while (at < length) {
        unsigned char lead = text[at];
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes; a continuation
        // byte or 0xF8 and above gives 0.
        std::size_t count = lead < 0x80           ? 1
                            : (lead >> 5) == 0x6  ? 2
                            : (lead >> 4) == 0xE  ? 3
                            : (lead >> 3) == 0x1E ? 4
                                                  : 0;
        // An invalid lead, or a sequence cut off by the end of the text, skips one byte and
        // retries.
        if (count == 0 || at + count > length) {
            ++at;  // a stray byte
            continue;
        }
        // Keeps the lead's payload bits; e.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t codePoint = count == 1 ? lead : lead & (0x7F >> count);
        bool valid = true;
        for (std::size_t i = 1; i < count; ++i) {
            if ((text[at + i] & 0xC0) != 0x80)
                valid = false;
            codePoint = (codePoint << 6) | (text[at + i] & 0x3F);
        }
        // On a bad continuation byte only the lead is skipped, so the next byte is read again as a
        // possible lead.
        at += valid ? count : 1;
        unsigned char byte = 0;
        // Code points above U+FFFF, ones EncodeUnit refuses and ones that encode to byte 0 give no
        // message.
        if (valid && codePoint <= 0xFFFF && EncodeUnit(static_cast<char16_t>(codePoint), byte) && byte != 0)
            Queue(window->handle, Message::Char, byte, 0);
    }
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
    struct ButtonCodes {
        Uint8 sdl;
        int device;
        int virtualKey;
    };
    // Buttons not in this table reach neither the mouse device nor keysHeld.
    const ButtonCodes buttons[] = {{SDL_BUTTON_LEFT, 0, VirtualKey::LeftButton},
                                   {SDL_BUTTON_RIGHT, 1, VirtualKey::RightButton},
                                   {SDL_BUTTON_MIDDLE, 2, VirtualKey::MiddleButton},
                                   {SDL_BUTTON_X1, 3, VirtualKey::ExtraButton1},
                                   {SDL_BUTTON_X2, 4, VirtualKey::ExtraButton2}};
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Where the pointer was at the press or release, not where later motion
    // of the same batch has taken it: the frame judges the button there.
    int x = event.x, y = event.y;
    // When the event's window is gone, the pointer's current global position is used instead.
    SDL_Window* sdl = SDL_GetWindowFromID(event.windowID);
    if (sdl)
        WindowPointToScreen(sdl, x, y);
    else
        SDL_GetGlobalMouseState(&x, &y);
    for (const ButtonCodes& button : buttons)
        if (button.sdl == event.button) {
            FeedMouseButton(button.device, down, x, y);
            SetKeyHeld(button.virtualKey, down);
        }
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    // Events for SDL windows the layer does not own are ignored.
    NativeWindow* window = FindWindowBySDLId(event.windowID);
    if (!window)
        return;
    WindowHandle handle = window->handle;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Queue(handle, Message::Close, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Each expect flag swallows one matching event caused by the layer itself, so only changes
        // made by the user or the window manager become commands.
        if (window->expectMinimize)
            window->expectMinimize = false;
        else
            Queue(handle, Message::SysCommand, CommandMinimize, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (window->expectRestore)
            window->expectRestore = false;
        else
            Queue(handle, Message::SysCommand, CommandRestore, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (window->expectMaximize)
            window->expectMaximize = false;
        else
            Queue(handle, Message::SysCommand, CommandMaximize, FromWindowManager);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Layer().focus = handle;
        // A window manager (or Xvfb) that never iconified the window must not
        // leave it believing it is minimised.
        if (window->minimized)
            Queue(handle, Message::SysCommand, CommandRestore, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Cleared only when the recorded focus is this window, so a gain already recorded for
        // another window stays.
        if (Layer().focus == handle)
            Layer().focus = NoWindow;
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Dropped when no top-level window is alive.
        if (NativeWindow* window = MainWindow())
            Queue(window->handle, Message::Quit, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    case SDL_MOUSEMOTION:
        // Relative motion always reaches the mouse device; a SetCursor message (wParam the
        // window's handle) follows only for motion over one of the layer's windows.
        FeedMouseMotion(event.motion.xrel, event.motion.yrel);
        if (NativeWindow* window = FindWindowBySDLId(event.motion.windowID))
            Queue(window->handle, Message::SetCursor, window->handle, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        break;
    case SDL_MOUSEWHEEL: {
        // One notch is 120 units: y = -2 gives -240; a flipped wheel is negated back to the
        // unflipped direction.
        std::int32_t units = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            units = -units;
        FeedMouseWheel(units);
        break;
    }
    default:
        break;
    }
}

}  // namespace

void PumpEvents() {
    // Before any class has started video there are no events to poll, but PeekMessage still
    // returns posted messages.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event event;
    // Drains every pending event, so one PeekMessage may queue many messages and return only the
    // first.
    while (SDL_PollEvent(&event))
        Translate(event);
}

// The handle is not checked here; a message for a missing window is dropped by DispatchMessage.
void PostMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    Queue(window, message, wParam, lParam);
}

bool PeekMessage(WindowMessage& message) {
    PumpEvents();
    WindowLayer& layer = Layer();
    if (layer.queue.empty())
        return false;
    message = layer.queue.front();
    layer.queue.pop_front();
    return true;
}

std::intptr_t DispatchMessage(const WindowMessage& message) {
    NativeWindow* window = FindWindow(message.window);
    if (!window)
        return 0;
    // The class is still registered, because UnregisterWindowClass refuses a class that has
    // windows.
    WindowProcedure procedure = Layer().classes[window->className].procedure;
    bool managerMaximise = message.message == Message::SysCommand && message.wParam == CommandMaximize &&
                           message.lParam == FromWindowManager;
    // Reset before each call so only an acceptance by DefaultWindowProcedure during this dispatch
    // counts.
    window->maximizeAccepted = false;
    std::intptr_t result = procedure(message.window, message.message, message.wParam, message.lParam);
    // A window manager's maximise that the procedure refused is undone.
    window = FindWindow(message.window);
    // E.g. a procedure that handles CommandMaximize itself without calling DefaultWindowProcedure
    // leaves the flag false, and the window is restored.
    if (managerMaximise && window && !window->maximizeAccepted)
        RestoreNativeWindow(*window);
    return result;
}

std::intptr_t DefaultWindowProcedure(WindowHandle handle, Message message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return 0;
    switch (message) {
    case Message::SysKeyDown:
        // Alt+F4 takes three dispatches through the queue: this SysCommand, then Close, then the
        // destroy.
        if (wParam == static_cast<std::uintptr_t>(VirtualKey::F4) && (lParam & KeyAltBit))
            PostMessage(handle, Message::SysCommand, CommandClose, 0);
        return 0;
    case Message::SysCommand:
        switch (wParam) {
        case CommandClose:
            PostMessage(handle, Message::Close, 0, 0);
            break;
        case CommandMinimize:
            MinimizeNativeWindow(*window);
            break;
        case CommandRestore:
            RestoreNativeWindow(*window);
            break;
        case CommandMaximize:
            // A window manager's maximise has already happened, so it is only marked accepted; a
            // maximise posted by the program asks SDL to maximise.
            if (lParam == FromWindowManager)
                window->maximizeAccepted = true;
            else
                MaximizeNativeWindow(*window);
            break;
        default:
            break;
        }
        return 0;
    case Message::SetFocus:
        SetFocus(handle);
        return 0;
    case Message::SetCursor:
        SetCursor(Layer().classes[window->className].cursor);
        // SetCursor is the only message this procedure answers with 1.
        return 1;
    case Message::Close:
        // A procedure that wants to keep the window open must handle Close itself instead of
        // passing it here.
        DestroyWindow(handle);
        return 0;
    default:
        return 0;
    }
}

}  // namespace Platform
