#pragma once

// The program's single main window: the render system's drawing surface and
// the target of keyboard focus. The Engine creates it once, after the
// configuration, and calls Update once per frame (the framework also calls it
// while paused for focus loss). Messages reach it through the main loop's
// Platform::PeekMessage / DispatchMessage and WindowProc.
//
// Every close request fires the console command "exit"; the window itself is
// destroyed only by its destructor. Alt+Enter and the maximise command flip
// "v_fullscreen", save the configuration and fire "v_window_change_mode"; the
// framework then has the render system re-apply the mode, which calls SetMode.
// The keys and typed characters of a frame are kept for text entry, in the
// order they came (read through Controls::GetPendingKeys, the last of them
// through Controls::GetPendingKey). Creation failures are fatal through
// MessageManager::Fatal; nothing else reports errors. Main thread only.

#include "engine/PendingKey.h"
#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class Config;
class MessageManager;

// The placement of a windowed window that is not centred, in screen pixels.
struct WindowPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class Window {
public:
    // parentWindow other than NoWindow makes a child window covering its
    // parent; iconId 0 means the default icon.
    Window(MessageManager* log, Config* config, const std::string& title, Platform::WindowHandle parentWindow,
           std::uint32_t iconId, bool minimizeOnFocusLoss, std::uint32_t width, std::uint32_t height,
           bool fullscreen, bool centerWindow, WindowPosition windowPosition);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Update();
    // Restyles and places a top-level window (a child window is left alone).
    void SetMode(std::uint32_t width, std::uint32_t height, bool fullscreen, std::uint32_t desktopWidth,
                 std::uint32_t desktopHeight);
    bool HasFocus() const;
    void Minimize();
    void RequestFocus();
    void SetTitle(const std::string& title);
    // A cursor whose picture cannot be read is the arrow, with a warning
    // naming its file.
    Platform::CursorHandle LoadCursor(std::uint16_t resourceId);
    void SetCursor(Platform::CursorHandle cursor);

    // The gamma operations never write the display's ramp; ApplyGamma clamps
    // "v_brightness", "v_contrast" and "v_gamma" into [0, 2] in place.
    void ApplyGamma();
    void SetGamma(float brightness, float contrast, float gamma);
    void RestoreGamma();

    std::intptr_t WindowProc(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                             std::intptr_t lParam);
    // A byte of typed text in the current code page as one UTF-16 unit ('A'
    // when the page does not define the byte).
    static char16_t TranslateChar(unsigned char byte);

    Platform::WindowHandle GetHandle() const { return handle; }
    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    bool IsFullscreen() const { return fullscreen; }
    bool IsMinimized() const { return minimized; }
    bool GetMinimizeOnFocusLoss() const { return minimizeOnFocusLoss; }
    bool IsChild() const { return parentWindow != Platform::NoWindow; }
    const std::vector<Platform::WindowHandle>& GetAncestors() const { return ancestors; }

    // Every key-down and typed character of this frame, oldest first, at
    // most MaxPendingKeys: once the list is full, each later one takes the
    // last place, so the list's last is always the frame's last.
    const std::vector<PendingKey>& GetPendingKeys() const { return pendingKeys; }
    // The pending key: the list's last, a key-down virtual key (isCharacter
    // false) or a typed character (true).
    bool HasPendingKey() const { return !pendingKeys.empty(); }
    bool IsPendingCharacter() const { return !pendingKeys.empty() && pendingKeys.back().isCharacter; }
    std::uint16_t GetPendingKey() const { return pendingKeys.empty() ? 0 : pendingKeys.back().code; }
    void ClearPendingKey() { pendingKeys.clear(); }

    static constexpr std::size_t MaxPendingKeys = 64;

    static const char* const ClassName;

private:
    bool IsTopLevel() const { return parentWindow == Platform::NoWindow; }
    // Where a window of this size goes: centred on the desktop, or windowPosition.
    Platform::WindowPlacement MakePlacement(std::uint32_t desktopWidth, std::uint32_t desktopHeight) const;
    // Flips "v_fullscreen", saves, fires "v_window_change_mode".
    void RequestFullscreen(bool on);
    std::intptr_t OnSystemCommand(Platform::WindowHandle window, std::uintptr_t command, std::intptr_t lParam);
    void AddPendingKey(PendingKey key);

    MessageManager* log;
    Config* config;
    bool minimizeOnFocusLoss;
    bool minimized = false;
    bool centerWindow;
    WindowPosition windowPosition;
    std::uint32_t width;
    std::uint32_t height;
    bool fullscreen;
    std::vector<Platform::WindowHandle> ancestors;
    Platform::WindowHandle parentWindow;
    Platform::WindowHandle handle = Platform::NoWindow;
    Platform::CursorHandle cursor = Platform::ArrowCursor;
    std::uint16_t savedGammaRamp[3][256] = {};
    std::vector<PendingKey> pendingKeys;
    // Alt+Enter was held at the last update: one toggle per press.
    bool altEnterHeld = false;
};

}  // namespace Brassmoth
