// Test read-back of texture levels from GL (D3D7_GL.h).

#include "platform/D3D7_GLInternal.h"

namespace Platform {
namespace D3D7 {

bool ReadTextureLevel(Surface* texture, std::uint32_t level, std::vector<std::uint32_t>& argb, std::uint32_t& width,
                      std::uint32_t& height) {
    auto* surface = dynamic_cast<GLTextureSurface*>(texture);
    if (!surface) return false;
    auto* owner = dynamic_cast<GLDirectDraw*>(surface->Owner());
    if (!owner || !owner->MakeCurrent()) return false;
    // The caller's 2D binding is saved here and restored at the end, so it comes back unchanged
    // whether the read succeeds or not.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    bool read = false;
    if (surface->Bind(owner) && level < surface->LevelCount()) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_HEIGHT, &h);
        width = std::uint32_t(w);
        height = std::uint32_t(h);
        argb.assign(size_t(width) * height, 0);
        // With pack alignment 1, rows are stored with no padding. BGRA read as 8_8_8_8_REV puts
        // each pixel in a uint32 as 0xAARRGGBB.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        // The level counts as read only if GL reported no error for the calls above.
        read = Succeeded(TakeGLError());
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return read;
}

std::size_t TextureBytesInMemory(Surface* texture) {
    auto* surface = dynamic_cast<GLTextureSurface*>(texture);
    // A surface that is not a GL texture counts as holding no memory.
    return surface ? surface->MemoryBytes() : 0;
}

}  // namespace D3D7
}  // namespace Platform
