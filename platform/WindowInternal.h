#pragma once

// State shared by the window layer's files (windows, message pump, test
// hooks). Not for use outside the window layer.

#include "platform/Window.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

namespace Platform {

struct NativeWindow {
    WindowHandle handle = NoWindow;
    std::string className;
    SDL_Window* sdl = nullptr;
    WindowHandle parent = NoWindow;
    WindowStyle style = WindowStyle::Windowed;
    std::uint32_t clientWidth = 1;
    std::uint32_t clientHeight = 1;
    // The layer's view of the window's state, and the state changes it caused
    // itself, whose SDL events are not reported back as commands.
    bool minimized = false;
    bool expectMinimize = false;
    bool expectRestore = false;
    bool expectMaximize = false;
    // Set when the default procedure accepted a window manager's maximise.
    bool maximizeAccepted = false;
};

struct WindowLayer {
    std::map<std::string, WindowClass> classes;
    std::map<WindowHandle, std::unique_ptr<NativeWindow>> windows;
    WindowHandle nextHandle = 1;
    std::deque<WindowMessage> queue;
    WindowHandle focus = NoWindow;
    bool focusForced = false;
    WindowHandle forcedFocus = NoWindow;
    int cursorCount = 0;
    CursorHandle currentCursor = ArrowCursor;
    std::array<bool, 256> keysHeld{};
    std::string resourceFolder;
    bool openGLCapable = true;
    std::map<std::uint32_t, CursorHandle> cursorsById;
    std::map<CursorHandle, SDL_Cursor*> cursors;
    std::map<std::uint32_t, IconHandle> iconsById;
    std::map<IconHandle, SDL_Surface*> icons;
    CursorHandle nextCursor = ArrowCursor + 1;
    IconHandle nextIcon = 1;
    // Set by the test hook SetFocusGate.
    std::function<void(const std::function<void()>&)> focusGate;
};

WindowLayer& Layer();
NativeWindow* FindWindow(WindowHandle window);
NativeWindow* FindWindowBySDLId(Uint32 id);
// A point in an SDL window's own coordinates made a screen point, as
// GetCursorPos reads the pointer over that window.
void WindowPointToScreen(SDL_Window* sdl, int& x, int& y);
// The first live top-level window (where process-wide events go).
NativeWindow* MainWindow();

// Runs a step that hands the display's keyboard focus to a window (through
// the gate when one is set).
void TakeFocus(const std::function<void()>& step);

// Starts and stops SDL's video (counted by SDL).
bool StartVideo();
void StopVideo();

// Client size clamped to what SDL is asked for.
std::uint32_t ClampWindowExtent(std::uint32_t extent);

// Minimise and restore on behalf of the layer (their SDL events are swallowed).
void MinimizeNativeWindow(NativeWindow& window);
void RestoreNativeWindow(NativeWindow& window);
void MaximizeNativeWindow(NativeWindow& window);

// Translates every pending SDL event into queued messages and device input.
void PumpEvents();

}  // namespace Platform
