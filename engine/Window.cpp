/*
 * Creates the program's single window, either top-level or a child filling a given parent, and
 * routes its messages. The constructor registers a class whose procedure forwards every message
 * through a file-level pointer to this Window. It then works out the placement, creates the window
 * with retries, shows it, reads the gamma ramp and records a child's ancestors. Update minimises
 * on focus loss, exits when a child's parent is gone and turns Alt+Enter into a configuration
 * change. WindowProc queues keys and characters and handles close, cursor and system commands.
 * SetMode re-places an existing top-level window.
 */
#include "engine/Window.h"

#include "engine/Config.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/Display.h"
#include "platform/Keys.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Brassmoth {

// The same string registers the class, creates the window and unregisters the class, so all three
// calls must agree on it.
const char* const Window::ClassName = "Brassmoth window class";

namespace {

// Four waits of 200 ms come before the fifth attempt, about 0.8 s in all.
constexpr int WindowAttempts = 5;
constexpr int WindowRetryMilliseconds = 200;

// The single window, for the class's procedure.
Window* mainWindow = nullptr;

// Messages that arrive while no Window is set go to the default procedure.
std::intptr_t ForwardToWindow(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    if (!mainWindow)
        return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
    return mainWindow->WindowProc(window, message, wParam, lParam);
}

// The window system's own reason for a refusal goes to the log before the
// fatal error, so that a window that could not be made says why.
void LogWindowSystemError(MessageManager* log) {
    const std::string reason = Platform::GetWindowSystemError();
    if (!reason.empty())
        log->Error("The window system refused: " + reason);
}

// The high bit of the returned state marks the key as held at the moment of the call.
bool KeyHeld(int virtualKey) { return (Platform::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

Window::Window(MessageManager* log, Config* config, const std::string& title, Platform::WindowHandle parentWindow,
               std::uint32_t iconId, bool minimizeOnFocusLoss, std::uint32_t width, std::uint32_t height,
               bool fullscreen, bool centerWindow, WindowPosition windowPosition)
    : log(log),
      config(config),
      minimizeOnFocusLoss(minimizeOnFocusLoss),
      centerWindow(centerWindow),
      windowPosition(windowPosition),
      width(width),
      height(height),
      fullscreen(fullscreen),
      parentWindow(parentWindow) {
    // This is set before the class is registered, so messages sent during window creation already
    // reach WindowProc.
    mainWindow = this;
    log->Message(" ");
    log->Message("Window creation:");
    cursor = Platform::ArrowCursor;

    Platform::WindowClass windowClass;
    windowClass.name = ClassName;
    windowClass.procedure = &ForwardToWindow;
    std::string iconError;
    // An icon id of 0 means the class gets no icon at all.
    windowClass.icon = iconId != 0 ? Platform::LoadIconResource(iconId, &iconError) : Platform::NoIcon;
    // The window goes on without its icon.
    if (!iconError.empty())
        log->Warning("Failed to read the window's icon " + iconError);
    windowClass.cursor = cursor;
    log->Message("...Registering the window class...");
    // The class's first registration connects to the display; the window
    // layer asks a refusing display again before it gives up.
    if (!Platform::RegisterWindowClass(windowClass)) {
        LogWindowSystemError(log);
        log->Fatal("Failed to register the window class");
    }

    Platform::WindowPlacement placement;
    if (IsTopLevel()) {
        std::uint32_t desktopWidth = 0, desktopHeight = 0;
        Platform::GetDesktopSize(desktopWidth, desktopHeight);
        placement = MakePlacement(desktopWidth, desktopHeight);
    } else {
        // A child is never fullscreen and takes its parent's size: a parent rect from x 100 to 740
        // gives width 640, and an inverted rect gives 0.
        this->fullscreen = false;
        Platform::Rect parentRect{};
        Platform::GetWindowRect(parentWindow, parentRect);
        this->width = static_cast<std::uint32_t>(std::max(0, parentRect.right - parentRect.left));
        this->height = static_cast<std::uint32_t>(std::max(0, parentRect.bottom - parentRect.top));
        placement.style = Platform::WindowStyle::Child;
        placement.x = 0;
        placement.y = 0;
        placement.width = this->width;
        placement.height = this->height;
    }
    placement.topmost = fullscreen;
    // A loaded display now and then refuses a window for a moment: each
    // refusal is logged with the window system's reason, and the window is
    // asked for again a few times before the creation fails.
    for (int attempt = 1; handle == Platform::NoWindow; ++attempt) {
        handle = Platform::CreateWindow(ClassName, title, placement, parentWindow);
        if (handle != Platform::NoWindow)
            break;
        LogWindowSystemError(log);
        if (attempt == WindowAttempts) {
            Platform::UnregisterWindowClass(ClassName);
            log->Fatal("Failed to create window");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WindowRetryMilliseconds));
    }

    // The window's drawable is the render system's to take (no separate
    // device context exists on this platform).
    log->Message("...Creating a device context...");

    Platform::ShowWindow(handle);
    if (IsTopLevel())
        Platform::SetFocus(handle);

    // The saved ramp is read for every window, before any gamma is applied.
    Platform::ReadGammaRamp(handle, savedGammaRamp);
    if (this->fullscreen && IsTopLevel())
        ApplyGamma();

    // The chain runs from the direct parent up to the root; HasFocus for a child searches it.
    if (!IsTopLevel())
        for (Platform::WindowHandle ancestor = Platform::GetParent(handle); ancestor != Platform::NoWindow;
             ancestor = Platform::GetParent(ancestor))
            ancestors.push_back(ancestor);
}

Window::~Window() {
    // The ramp is restored while the window still exists, then the window is destroyed, and only
    // then is its class unregistered.
    RestoreGamma();
    log->Message("\nWindow destroying:");
    log->Message("...Releasing device context...");
    log->Message("...Releasing window...");
    Platform::DestroyWindow(handle);
    log->Message("...Unregistering class...");
    Platform::UnregisterWindowClass(ClassName);
}

// Example: a 1920x1080 desktop with an 800x600 centred window gives x 560, y 240; a window 2560
// wide gives x -320.
Platform::WindowPlacement Window::MakePlacement(std::uint32_t desktopWidth, std::uint32_t desktopHeight) const {
    Platform::WindowPlacement placement;
    placement.style = fullscreen ? Platform::WindowStyle::Fullscreen : Platform::WindowStyle::Windowed;
    placement.width = width;
    placement.height = height;
    placement.topmost = fullscreen;
    if (fullscreen) {
        placement.x = 0;
        placement.y = 0;
    } else if (centerWindow) {
        // Signed: a window larger than the desktop gets negative coordinates.
        placement.x = (static_cast<std::int32_t>(desktopWidth) - static_cast<std::int32_t>(width)) / 2;
        placement.y = (static_cast<std::int32_t>(desktopHeight) - static_cast<std::int32_t>(height)) / 2;
    } else {
        placement.x = windowPosition.x;
        placement.y = windowPosition.y;
    }
    return placement;
}

void Window::Update() {
    // Minimize only posts a message, and the minimized flag is set when the minimise command
    // arrives. Until then this check can post again.
    if (minimizeOnFocusLoss && IsTopLevel() && !minimized && !HasFocus())
        Minimize();

    if (!IsTopLevel()) {
        // A child whose parent window no longer exists makes the program exit through the exit
        // command.
        if (!Platform::IsWindow(parentWindow))
            config->Execute("exit");
        return;
    }

    // Any of the generic, left or right Alt keys counts.
    bool altDown = KeyHeld(Platform::VirtualKey::Menu) || KeyHeld(Platform::VirtualKey::LeftMenu) ||
                   KeyHeld(Platform::VirtualKey::RightMenu);
    bool altEnter = altDown && KeyHeld(Platform::VirtualKey::Return);
    // Once per press: holding both keys must not toggle every frame (each
    // toggle also rewrites the configuration file).
    if (altEnter && !altEnterHeld && !minimized && HasFocus())
        RequestFullscreen(!config->fullscreen);
    altEnterHeld = altEnter;
}

// The window is not touched here; it changes only when SetMode is called with the new mode.
void Window::RequestFullscreen(bool on) {
    config->fullscreen = on ? 1 : 0;
    config->Save();
    config->SetCommandState("v_window_change_mode", 0);
}

void Window::SetMode(std::uint32_t width, std::uint32_t height, bool fullscreen, std::uint32_t desktopWidth,
                     std::uint32_t desktopHeight) {
    // A child window keeps its parent-given size and position.
    if (!IsTopLevel())
        return;
    this->width = width;
    this->height = height;
    this->fullscreen = fullscreen;
    Platform::SetWindowPlacement(handle, MakePlacement(desktopWidth, desktopHeight));
    Platform::SetFocus(handle);
    // The display mode is restored only on leaving fullscreen.
    if (!fullscreen)
        Platform::RestoreDisplayMode();
    if (fullscreen)
        ApplyGamma();
    else
        RestoreGamma();
}

// A child counts as focused when focus is on one of its ancestors; its own handle is not in that
// list.
bool Window::HasFocus() const {
    Platform::WindowHandle focus = Platform::GetFocus();
    if (IsTopLevel())
        return focus != Platform::NoWindow && focus == handle;
    return std::find(ancestors.begin(), ancestors.end(), focus) != ancestors.end();
}

void Window::Minimize() {
    Platform::PostMessage(handle, Platform::Message::SysCommand, Platform::CommandMinimize, 0);
}

void Window::RequestFocus() { Platform::PostMessage(handle, Platform::Message::SetFocus, 0, 0); }

void Window::SetTitle(const std::string& title) { Platform::SetWindowTitle(handle, title); }

Platform::CursorHandle Window::LoadCursor(std::uint16_t resourceId) {
    std::string error;
    const Platform::CursorHandle cursor = Platform::LoadCursorResource(resourceId, &error);
    // The arrow stands in for a cursor whose picture cannot be read.
    if (!error.empty())
        log->Warning("Failed to read the cursor " + error);
    return cursor;
}

void Window::SetCursor(Platform::CursorHandle cursor) {
    this->cursor = cursor;
    Platform::SetCursor(cursor);
}

void Window::ApplyGamma() {
    // The values are clamped to [0, 2] and written back, so the configuration keeps the clamped
    // values.
    config->brightness = std::clamp(config->brightness, 0.0f, 2.0f);
    config->contrast = std::clamp(config->contrast, 0.0f, 2.0f);
    config->gamma = std::clamp(config->gamma, 0.0f, 2.0f);
    SetGamma(config->brightness, config->contrast, config->gamma);
}

void Window::SetGamma(float, float, float) {}

void Window::RestoreGamma() {}

void Window::AddPendingKey(PendingKey key) {
    // The queue is bounded: when it is full, the newest key overwrites the last entry, so a flood
    // keeps the earliest keys and the latest one.
    if (pendingKeys.size() < MaxPendingKeys)
        pendingKeys.push_back(key);
    else
        pendingKeys.back() = key;
}

std::intptr_t Window::WindowProc(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    using Platform::Message;
    switch (message) {
    case Message::KeyDown:
    case Message::SysKeyDown:
        // Key entries carry the virtual key with false; character entries carry a UTF-16 unit with
        // true.
        AddPendingKey({static_cast<std::uint16_t>(wParam), false});
        break;
    case Message::Char:
        // Control characters (Enter, Backspace) are kept as their key only.
        if (wParam >= 32)
            AddPendingKey({static_cast<std::uint16_t>(TranslateChar(static_cast<unsigned char>(wParam & 0xFF))), true});
        break;
    case Message::SysKeyUp:
        // System key releases are consumed here and never reach the default procedure.
        return 0;
    case Message::Close:
    case Message::Quit:
        config->Execute("exit");
        return 0;
    case Message::SetCursor:
        Platform::SetCursor(cursor);
        // Returning 1 without the default procedure keeps the window's own cursor in place.
        return 1;
    case Message::SysCommand:
        return OnSystemCommand(window, wParam, lParam);
    default:
        break;
    }
    return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

std::intptr_t Window::OnSystemCommand(Platform::WindowHandle window, std::uintptr_t command, std::intptr_t lParam) {
    // Cases that return 0 are consumed; the cases that break also go on to the default procedure.
    switch (command) {
    case Platform::CommandClose:
        config->Execute("exit");
        return 0;
    case Platform::CommandMinimize:
        // A child window ignores minimising altogether.
        if (!IsTopLevel())
            return 0;
        minimized = true;
        RestoreGamma();
        break;
    case Platform::CommandMaximize:
        // The window itself is never maximised.
        if (IsTopLevel() && !config->fullscreen)
            RequestFullscreen(true);
        return 0;
    case Platform::CommandRestore:
        // A restore that arrives before creation has produced a handle changes no state.
        if (handle != Platform::NoWindow) {
            minimized = false;
            if (IsTopLevel() && config->fullscreen)
                ApplyGamma();
        }
        break;
    case Platform::CommandTaskList:
    case Platform::CommandScreenSave:
    case Platform::CommandHotKey:
    case Platform::CommandMonitorPower:
        // The screen saver and monitor power-down are suppressed.
        return 0;
    default:
        break;
    }
    return Platform::DefaultWindowProcedure(window, Platform::Message::SysCommand, command, lParam);
}

// A byte the code page does not define gives an empty conversion, and 'A' is returned for it.
char16_t Window::TranslateChar(unsigned char byte) {
    std::u16string wide = ToWide(std::string(1, static_cast<char>(byte)));
    return wide.empty() ? u'A' : wide[0];
}

}  // namespace Brassmoth
