#pragma once

// The window layer: top-level and child windows on SDL2 with a Win32-shaped
// message model. A window belongs to a registered class whose procedure
// receives the window's messages; the main loop takes one message at a time
// with PeekMessage and hands it to DispatchMessage. SDL events become messages
// (and feed the keyboard and mouse devices of platform/Input.h) inside
// PeekMessage, so "peek one message, else run a frame" stays the loop's shape.
//
// Windows are created able to take an OpenGL 2.1 compatibility context with a
// 24-bit depth and 8-bit stencil buffer; the render system makes the context
// on the window (platform/WindowSDL.h gives it the SDL window).
//
// Fullscreen is emulated: the window covers the desktop while its client size
// stays the mode's size; the render system draws the mode-sized picture into
// GetPictureRect (scaled, letterboxed), and every cursor coordinate this layer
// hands out or takes (ScreenToClient, ClientToScreen) is mapped between the
// two, so clicks land where the picture shows them.
//
// Main thread only. Nothing throws: failures answer NoWindow or false.

#include <cstdint>
#include <string>

namespace Platform {

// Handles are never reused, so a stale handle simply names no window.
using WindowHandle = std::uint32_t;
constexpr WindowHandle NoWindow = 0;
// Stands for the whole desktop (the input devices' cooperative level).
constexpr WindowHandle DesktopWindow = 0xFFFFFFFFu;

using CursorHandle = std::uint32_t;
using IconHandle = std::uint32_t;
constexpr CursorHandle ArrowCursor = 1;  // the system arrow
constexpr IconHandle NoIcon = 0;

enum class Message : std::uint32_t {
    KeyDown,     // wParam: virtual key; lParam: KeyAltBit, KeyRepeatBit
    KeyUp,
    SysKeyDown,  // a key while Alt is held, Alt itself, or F10
    SysKeyUp,
    Char,        // wParam: one byte of typed text in the current code page
    Close,       // the user or the window manager asks the window to close
    Quit,        // the process is asked to end
    SetCursor,   // the mouse moved over the window
    SysCommand,  // wParam: a SystemCommand
    SetFocus,    // the window should take the keyboard focus
};

// lParam bits of the key messages.
constexpr std::intptr_t KeyAltBit = 1 << 29;
constexpr std::intptr_t KeyRepeatBit = 1 << 30;

enum SystemCommand : std::uintptr_t {
    CommandClose = 1,
    CommandMinimize,
    CommandMaximize,
    CommandRestore,
    CommandTaskList,
    CommandScreenSave,
    CommandHotKey,
    CommandMonitorPower,
};

struct WindowMessage {
    WindowHandle window;
    Message message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

using WindowProcedure = std::intptr_t (*)(WindowHandle window, Message message, std::uintptr_t wParam,
                                          std::intptr_t lParam);

struct WindowClass {
    std::string name;
    WindowProcedure procedure = nullptr;
    IconHandle icon = NoIcon;
    CursorHandle cursor = ArrowCursor;
};

// Registering the first class starts SDL's video; unregistering the last one
// stops it. Registering fails for an empty or taken name, a null procedure, or
// when SDL's video cannot start; unregistering fails for an unknown class or
// one that still has windows.
bool RegisterWindowClass(const WindowClass& windowClass);
bool UnregisterWindowClass(const std::string& name);

enum class WindowStyle { Windowed, Fullscreen, Child };

// Screen position and client size. The size asked of SDL is clamped to
// 1..16384 per axis. Fullscreen windows ignore the position and cover the
// desktop; their client size is width x height.
struct WindowPlacement {
    WindowStyle style = WindowStyle::Windowed;
    int x = 0;
    int y = 0;
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    bool topmost = false;
};

struct Rect {
    int left, top, right, bottom;
};

// Creates a hidden window. A child needs a live parent; it covers the
// parent's window (embedding in a foreign program's window is not supported).
WindowHandle CreateWindow(const std::string& className, const std::string& title, const WindowPlacement& placement,
                          WindowHandle parent);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
WindowHandle GetParent(WindowHandle window);

// Restyles, places and shows the window.
void SetWindowPlacement(WindowHandle window, const WindowPlacement& placement);
void ShowWindow(WindowHandle window);
// Raises the window and gives it the keyboard focus.
void SetFocus(WindowHandle window);
// The window with the keyboard focus, or NoWindow.
WindowHandle GetFocus();
// title is narrow text in the current code page.
void SetWindowTitle(WindowHandle window, const std::string& title);
// The title as the window system shows it (UTF-8); empty for no window.
std::string GetWindowTitle(WindowHandle window);
// The window's rectangle on the screen.
bool GetWindowRect(WindowHandle window, Rect& rect);
// Where the client-sized picture goes in the window's drawable, in drawable
// pixels from the top-left corner: the whole drawable for a windowed window,
// the centred aspect-preserving rectangle (black bars around it) when
// fullscreen is emulated.
bool GetPictureRect(WindowHandle window, Rect& rect);

// Whether windows made from now on can take an OpenGL context (true by
// default). Tests of windows and input that draw nothing turn it off: choosing
// the GL visual loads the whole GL driver, which costs seconds per process.
void SetWindowsOpenGLCapable(bool capable);

// The window system's text for the last failure (for diagnostics); empty
// when RegisterWindowClass or CreateWindow refused for a reason of this
// layer's own (an unknown class, a missing parent).
std::string GetWindowSystemError();

// Messages.
void PostMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);
// Takes the next message (translating pending SDL events first); false when
// none is waiting.
bool PeekMessage(WindowMessage& message);
// Hands the message to its window's procedure; 0 for a window that is gone.
std::intptr_t DispatchMessage(const WindowMessage& message);
// What the platform does with a message the procedure does not handle: the
// minimise and restore commands minimise and restore, the close command and
// Alt+F4 ask the window to close, the maximise command maximises, SetFocus
// takes the focus, SetCursor shows the class cursor, Close destroys.
std::intptr_t DefaultWindowProcedure(WindowHandle window, Message message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// Cursor, in screen pixels. Over one of our windows the position is the one
// that window's events last reported (motion from any client included);
// SetCursorPos's new place reads back at once.
bool GetCursorPos(int& x, int& y);
bool SetCursorPos(int x, int y);
bool ScreenToClient(WindowHandle window, int& x, int& y);
bool ClientToScreen(WindowHandle window, int& x, int& y);
// The cursor display count: the cursor shows while it is 0 or more. Returns
// the new count.
int ShowCursor(bool show);
void SetCursor(CursorHandle cursor);
// Cursors and icons by resource id come from image files in the resource
// folder; an unknown id or a missing file gives the arrow and no icon. An
// icon loads before the first window class is registered (a cursor does not).
// When the id's image file cannot be read, error (if given) receives its
// path and the reason; it is left alone otherwise.
CursorHandle LoadCursorResource(std::uint32_t id, std::string* error = nullptr);
IconHandle LoadIconResource(std::uint32_t id, std::string* error = nullptr);
void SetResourceFolder(const std::string& folder);

// Bit 0x8000 set while the key is held: virtual keys (generic and sided
// modifiers) and the mouse buttons (1, 2, 4, 5, 6), as the pump has seen them.
std::int16_t GetAsyncKeyState(int virtualKey);

}  // namespace Platform
