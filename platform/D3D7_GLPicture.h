#pragma once

// The GL backend's part in window pictures (platform/WindowPicture.h): after
// each present into a game window, the frame just shown is registered as
// that window's picture, read back from the back buffer's framebuffer (which
// keeps it until the next frame is drawn).

#include "platform/D3D7_GLInternal.h"

namespace Platform {
namespace D3D7 {

void RegisterPresentedPicture(GLDirectDraw& owner, WindowHandle window, GLuint framebuffer, std::uint32_t width,
                              std::uint32_t height);
// Called when the DirectDraw object goes, so no read-back outlives its context.
void UnregisterPresentedPicture(WindowHandle window);

}  // namespace D3D7
}  // namespace Platform
