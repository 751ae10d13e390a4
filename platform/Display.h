#pragma once

// The desktop: its size, and the display's gamma ramp (read, never written).
// Main thread only.

#include <cstdint>

namespace Platform {

// The desktop's size in pixels; false when no display can be reached.
bool GetDesktopSize(std::uint32_t& width, std::uint32_t& height);

// 3 x 256 ramp entries (red, green, blue) of the window's display.
bool ReadGammaRamp(std::uint32_t window, std::uint16_t ramp[3][256]);

// Puts the display back in its own mode. Emulated fullscreen never changes
// the mode, so there is nothing to undo.
void RestoreDisplayMode();

}  // namespace Platform
