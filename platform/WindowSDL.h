#pragma once

// For the platform's own layers only (the GL render backend): the SDL window
// behind a window-layer handle. Never include this outside platform/.

#include "platform/Window.h"

struct SDL_Window;

namespace Platform {

// The SDL window, or null for NoWindow, DesktopWindow or a destroyed window.
// Its drawable holds the picture at GetPictureRect.
SDL_Window* GetSDLWindow(WindowHandle window);

}  // namespace Platform
