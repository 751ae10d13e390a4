#include "platform/Display.h"

#include "platform/WindowInternal.h"
#include "platform/WindowSDL.h"

#include <SDL2/SDL.h>

namespace Platform {

bool GetDesktopSize(std::uint32_t& width, std::uint32_t& height) {
    // The video subsystem counts its users, so this works before and after
    // the first window class.
    if (!StartVideo())
        return false;
    SDL_DisplayMode mode;
    bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (known) {
        width = static_cast<std::uint32_t>(mode.w);
        height = static_cast<std::uint32_t>(mode.h);
    }
    StopVideo();
    return known;
}

bool ReadGammaRamp(std::uint32_t window, std::uint16_t ramp[3][256]) {
    SDL_Window* sdl = GetSDLWindow(window);
    return sdl && SDL_GetWindowGammaRamp(sdl, ramp[0], ramp[1], ramp[2]) == 0;
}

void RestoreDisplayMode() {}

}  // namespace Platform
