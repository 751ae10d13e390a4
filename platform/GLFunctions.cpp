/*
 * Resolves the GL entry points past 1.1 through SDL into one file-local Functions table, which Get
 * hands out by reference. LoadFunctions must run with a current context before those pointers are
 * used, and any entry point it cannot find stays null.
 */
#include "platform/GLFunctions.h"

#include <SDL.h>

namespace Platform {
namespace GL {

namespace {
Functions functions;
// Set only when every entry point resolved, so a call after a failed load looks all of them up
// again.
bool loaded = false;

template <class T>
bool Load(T& slot, const char* name, const char* fallback = nullptr) {
    // The core name is tried first; the extension name is tried only when the core one resolves to
    // null.
    slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (!slot && fallback) slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(fallback));
    return slot != nullptr;
}
}  // namespace

bool LoadFunctions() {
    if (loaded) return true;
    // ok collects each result with &=, so one missing entry point fails the whole load while the
    // rest are still looked up.
    bool ok = true;
    ok &= Load(functions.ActiveTexture, "glActiveTexture", "glActiveTextureARB");
    ok &= Load(functions.ClientActiveTexture, "glClientActiveTexture", "glClientActiveTextureARB");
    // No fallback name here: a null from this lookup alone fails the load.
    ok &= Load(functions.DrawRangeElements, "glDrawRangeElements");
    ok &= Load(functions.GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
    ok &= Load(functions.DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    ok &= Load(functions.BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
    ok &= Load(functions.FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
    ok &= Load(functions.CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    ok &= Load(functions.BlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
    ok &= Load(functions.GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
    ok &= Load(functions.DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
    ok &= Load(functions.BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
    ok &= Load(functions.RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
    ok &= Load(functions.GenBuffers, "glGenBuffers", "glGenBuffersARB");
    ok &= Load(functions.DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB");
    ok &= Load(functions.BindBuffer, "glBindBuffer", "glBindBufferARB");
    ok &= Load(functions.BufferData, "glBufferData", "glBufferDataARB");
    loaded = ok;
    return ok;
}

const Functions& Get() { return functions; }

}  // namespace GL
}  // namespace Platform
