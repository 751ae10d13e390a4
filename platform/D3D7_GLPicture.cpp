/*
 * Registers a per-window source that reads a presented frame's pixels from a GL framebuffer of the
 * DirectDraw object's context, and clears it again. The callback keeps only a raw owner pointer,
 * the framebuffer name and the size, and reads the framebuffer's current contents each time it is
 * called.
 */
#include "platform/D3D7_GLPicture.h"

#include "platform/WindowPicture.h"

namespace Platform {
namespace D3D7 {

namespace {

// Bottom-up rows of B, G, R, A bytes: the framebuffer's own row order.
bool ReadFramebuffer(GLDirectDraw& owner, GLuint framebuffer, std::uint32_t width, std::uint32_t height,
                     WindowPicture& picture) {
    if (!owner.MakeCurrent())
        return false;
    const GL::Functions& gl = GL::Get();
    GLint previous = 0;
    // Saved so the caller's read binding is restored whether or not the read succeeds.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    bool complete = gl.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(size_t(width) * height * 4, 0);
        // Alignment 1 packs rows with no padding: width 3 gives 12-byte rows, matching the
        // buffer's size.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, picture.pixels.data());
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // An incomplete framebuffer fails even when GL raised no error.
    return Succeeded(TakeGLError()) && complete;
}

}  // namespace

void RegisterPresentedPicture(GLDirectDraw& owner, WindowHandle window, GLuint framebuffer, std::uint32_t width,
                              std::uint32_t height) {
    if (window == NoWindow)
        return;
    GLDirectDraw* source = &owner;
    // The owner is not referenced, so this must be unregistered before the owner is destroyed.
    SetWindowPictureSource(window, [source, framebuffer, width, height](WindowPicture& picture) {
        return ReadFramebuffer(*source, framebuffer, width, height, picture);
    });
}

void UnregisterPresentedPicture(WindowHandle window) {
    if (window != NoWindow)
        SetWindowPictureSource(window, nullptr);
}

}  // namespace D3D7
}  // namespace Platform
