#pragma once

// The window layer's picture of a window: what was last presented in it, for
// screenshots and movies (the stand-in for copying the window's device
// context). Whoever presents into a window registers how to read its picture
// back: the GL render backend after each present, a test a scripted picture.
//
// Main thread only (a GL read-back needs the context's thread).

#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {

// width x height pixels of 4 bytes (blue, green, red, alpha), the bottom row
// first: the bits of a 32-bit BI_RGB device-independent bitmap.
struct WindowPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Fills the picture; false when it cannot be read.
using WindowPictureSource = std::function<bool(WindowPicture& picture)>;

// Replaces the window's source; an empty source removes it.
void SetWindowPictureSource(WindowHandle window, WindowPictureSource source);

// False when the window is gone, has no source, or the source fails or gives
// fewer bytes than its size needs.
bool GetWindowPicture(WindowHandle window, WindowPicture& picture);

}  // namespace Platform
