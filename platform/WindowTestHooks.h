#pragma once

// Test hooks of the window layer: SDL events pushed as the window system
// would send them (picked up by the next PeekMessage), and a forced focus for
// displays without a window manager. Main thread only.

#include "platform/Window.h"
#include "platform/WindowPicture.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

enum class WindowEventKind { Close, Minimized, Restored, Maximized, FocusGained, FocusLost };

// scancodeName is SDL's key name ("A", "Return", "Left Alt"...); alt marks the
// event as sent while Alt is held.
void PushKeyEvent(WindowHandle window, const std::string& scancodeName, bool down, bool alt = false,
                  bool repeat = false);
void PushTextEvent(WindowHandle window, const std::string& utf8);
void PushWindowEvent(WindowHandle window, WindowEventKind kind);
void PushQuitEvent();
// button is the mouse device's number: 0 left, 1 right, 2 middle, 3 and 4 the
// extra buttons.
void PushMouseButton(WindowHandle window, int button, bool down);
void PushMouseMotion(WindowHandle window, int dx, int dy);
void PushMouseWheel(WindowHandle window, int notches, bool flipped);

// What the display shows in the window's client area, read from the X
// server (not from the renderer), in the layout of WindowPicture. False
// when the window is not an X11 window or cannot be read.
bool ReadWindowShown(WindowHandle window, WindowPicture& picture);
// Paints the client area on the X server in one colour, as another window
// lying over it would leave it; the renderer is not told.
bool PaintWindowShown(WindowHandle window, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The pointer moved to the screen point by a client of the X server other
// than the game, as input from the X test extension, a remote desktop or an
// automation tool arrives. False without an X display.
bool MovePointerAsAnotherClient(int x, int y);
// Another client of the X server (a window manager) hands the keyboard focus
// to the window, or takes it from every window with NoWindow.
bool SetFocusAsAnotherClient(WindowHandle window);
// A press (down) or release of the left button at the client point, sent to
// the window by another client as the X server delivers a real one.
bool SendLeftButtonAsAnotherClient(WindowHandle window, int clientX, int clientY, bool down);

// The layer's steps that hand the display's keyboard focus to a window
// (SetFocus; showing, placing or restoring a window, which takes the focus
// where no window manager runs) go through the gate, which runs the step it
// is given; null runs them directly. Test programs that share one display
// wait there while a test elsewhere depends on the focus.
void SetFocusGate(std::function<void(const std::function<void()>& step)> gate);

// GetFocus answers window (NoWindow included) until ReleaseFocus.
void ForceFocus(WindowHandle window);
void ReleaseFocus();
// Forgets every held key (between tests).
void ResetKeyState();

}  // namespace Platform
