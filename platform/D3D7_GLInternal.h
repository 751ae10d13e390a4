#pragma once

// The objects of the GL backend (D3D7_GL.h), shared by its source files.

#include <SDL.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/D3D7_GL.h"
#include "platform/D3D7_Memory.h"
#include "platform/GLFunctions.h"

namespace Platform {
namespace D3D7 {

// GL errors raised since the last check, as a layer result.
Result TakeGLError();

class GLRenderTarget;



class GLDirectDraw : public RefCounted<DirectDraw> {
public:
    GLDirectDraw(GLDriver& driver, int displayIndex);
    ~GLDirectDraw() override;

    Result GetCaps(DriverCaps* driverCaps, DriverCaps* emulation) override;
    Result EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) override;
    Result SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override;
    Result GetDisplayMode(SurfaceDesc* out) override;
    Result SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint32_t refreshRate,
                          std::uint32_t flags) override;
    Result CreateSurface(const SurfaceDesc& desc, Surface** out) override;
    Result CreateClipper(std::uint32_t flags, Clipper** out) override;
    Result WaitForVerticalBlank(std::uint32_t flags) override;
    Result RestoreAllSurfaces() override;
    Result TestCooperativeLevel() override;
    Result QueryDirect3D(Direct3D** out) override;

    GLDriver& Driver() { return driver; }
    // Makes the context (on first use) and makes it current; false when GL
    // cannot be had. Every GL call of the backend comes after this one, so
    // it is where the thread check sits: called on a thread other than the
    // one that made the context, it reports the context's name and aborts.
    bool MakeCurrent();
    bool HasContext() const { return context != nullptr; }
    bool IsCurrent() const { return context && SDL_GL_GetCurrentContext() == context; }
    SDL_Window* Window() const { return window ? window : ownWindow; }
    bool Fullscreen() const { return (cooperativeFlags & CooperativeFullscreen) != 0; }
    // Texture and buffer names dropped off the context's thread, deleted at
    // the next draw.
    void DeleteTextureLater(GLuint name);
    void DeleteBufferLater(GLuint name);
    void DeletePendingObjects();
    // Binds a buffer object to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
    // (0: client memory) unless it is bound already; the context's bindings
    // are kept here, so nothing is read back.
    void BindBuffer(GLenum target, GLuint name);
    // Deletes a buffer object on the context's thread, forgetting its bindings.
    void DeleteBuffer(GLuint name);
    // Presents the frame drawn into `target`: swaps when it was drawn
    // straight into the window, else copies it into the window's drawable
    // and swaps.
    Result Present(GLRenderTarget& target, bool vsync);
    bool HasRgb565() const { return rgb565; }
    // KeepPresentedFrames: while set, frames are drawn into the back buffer's
    // framebuffer and copied at the present, so they stay readable.
    void KeepPresentedFrames(bool keep) override { keepFrames = keep; }
    bool KeepsPresentedFrames() const { return keepFrames; }
    // Whether the next frame drawn into `target` goes straight into the
    // window's own back buffer: nothing asks to keep frames, `target` is the
    // last one presented, 32-bit and of the drawable's size with nothing
    // letterboxed, and the window has the depth and stencil bits it needs.
    bool CanDrawInWindow(const GLRenderTarget& target);

    Device* device = nullptr;  // the device drawing on this context, not owned

private:
    SurfaceDesc DisplayDesc() const;
    std::vector<SurfaceDesc> Modes() const;
    // The thread check (a no-op when it is not built in).
    void CheckContextThread() const;

    GLDriver& driver;
    int displayIndex;
    WindowHandle gameWindow = NoWindow;
    SDL_Window* window = nullptr;  // the game window's, not owned
    SDL_Window* ownWindow = nullptr;  // a hidden window when none was named
    SDL_GLContext context = nullptr;
    std::thread::id contextThread;  // the thread that made the context
    std::string contextName;        // the title of its window when it was made
    std::uint32_t cooperativeFlags = 0;
    std::uint32_t modeWidth = 0, modeHeight = 0, modeBits = 0;
    DisplaySettings desktopAtStart;
    bool waitForBlank = false;
    int swapInterval = -1;
    bool rgb565 = false;
    bool keepFrames = false;
    std::uint64_t lastPresented = 0;  // the serial of the target presented last
    int windowDepthBits = -1, windowStencilBits = -1;  // read once, on the first question
    std::mutex pendingMutex;
    std::vector<GLuint> pendingTextures;
    std::vector<GLuint> pendingBuffers;
    GLuint arrayBuffer = 0, elementBuffer = 0;  // the bound buffer objects
};

// A device buffer: one GL buffer object of the DirectDraw object's context,
// made at the first upload.
class GLDeviceBuffer : public RefCounted<DeviceBuffer> {
public:
    explicit GLDeviceBuffer(GLDirectDraw* owner) : owner(owner) { owner->AddRef(); }
    Result Upload(const void* data, std::uint32_t bytes) override;
    GLDirectDraw* Owner() const { return owner; }
    GLuint Name() const { return name; }
    std::uint32_t Size() const { return size; }

protected:
    ~GLDeviceBuffer() override;

private:
    GLDirectDraw* owner;
    GLuint name = 0;
    std::uint32_t size = 0;  // bytes uploaded
};

// A surface that owns a GL object of the DirectDraw object's context.
template <class Interface>
class GLObjectSurface : public RefCounted<Interface> {
public:
    GLObjectSurface(GLDirectDraw* owner, const SurfaceDesc& desc) : owner(owner), desc(desc) { owner->AddRef(); }

    Result GetSurfaceDesc(SurfaceDesc* out) override {
        if (!out) return ErrorInvalidParams;
        *out = desc;
        return Ok;
    }
    Result Lock(const Rect*, SurfaceDesc*, std::uint32_t) override { return ErrorNotImplemented; }
    Result Unlock(const Rect*) override { return ErrorNotLocked; }
    Result Blt(const Rect*, Surface*, const Rect*, std::uint32_t) override { return ErrorNotImplemented; }
    Result Flip(Surface*, std::uint32_t) override { return DirectDrawCode(582); }
    Result GetAttachedSurface(const SurfaceCaps&, Surface** out) override {
        if (out) *out = nullptr;
        return ErrorNotFound;
    }
    Result AddAttachedSurface(Surface*) override { return ErrorNotImplemented; }
    Result SetClipper(Clipper* c) override {
        if (c) c->AddRef();
        if (clipper) clipper->Release();
        clipper = c;
        return Ok;
    }
    const SurfaceDesc& Desc() const { return desc; }
    GLDirectDraw* Owner() const { return owner; }

protected:
    ~GLObjectSurface() override {
        if (clipper) clipper->Release();
        owner->Release();
    }

    GLDirectDraw* owner;
    SurfaceDesc desc;
    Clipper* clipper = nullptr;
};

// A depth (and stencil) renderbuffer.
class GLDepthSurface : public GLObjectSurface<Surface> {
public:
    GLDepthSurface(GLDirectDraw* owner, const SurfaceDesc& desc, GLuint renderbuffer)
        : GLObjectSurface(owner, desc), renderbuffer(renderbuffer) {}
    GLuint Renderbuffer() const { return renderbuffer; }
    bool HasStencil() const { return desc.pixelFormat.stencilBitDepth > 0; }

protected:
    ~GLDepthSurface() override;

private:
    GLuint renderbuffer;
};

// The back buffer: a framebuffer object with a colour renderbuffer. A frame
// may instead be drawn straight into the window's own back buffer (the
// default framebuffer): the choice is made once per frame, at its first clear
// or BeginScene, and the frame's pixels are then read from the window.
class GLRenderTarget : public GLObjectSurface<Surface> {
public:
    GLRenderTarget(GLDirectDraw* owner, const SurfaceDesc& desc, GLuint framebuffer, GLuint colour, bool rgb8);
    Result AddAttachedSurface(Surface* attached) override;
    // Presents onto the primary (windowed).
    Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) override;
    GLuint Framebuffer() const { return framebuffer; }
    GLDepthSurface* Depth() const { return depth; }
    // Reads the pixels into a memory surface of the same size, top row first.
    Result ReadInto(MemorySurface& target);
    bool IsRgb8() const { return rgb8; }
    std::uint64_t Serial() const { return serial; }

    // Chooses where the current frame is drawn (once per frame) and binds it.
    void BindForDrawing();
    // The framebuffer the current frame's pixels are in (0: the window's).
    GLuint DrawFramebuffer() const { return inWindow ? 0 : framebuffer; }
    bool InWindow() const { return inWindow; }
    // After a present: the next frame chooses again. `copiedBack` says the
    // frame drawn into the window was copied into the framebuffer object.
    void FramePresented(bool copiedBack);

protected:
    ~GLRenderTarget() override;

private:
    GLuint framebuffer;
    GLuint colour;
    bool rgb8;
    std::uint64_t serial;
    bool chosen = false;    // this frame's place is chosen
    bool inWindow = false;  // this frame is drawn into the window's back buffer
    GLDepthSurface* depth = nullptr;  // a reference is held
};

// The primary: the window's drawable. In fullscreen it carries the flipping
// chain's back buffer.
class GLPrimarySurface : public GLObjectSurface<Surface> {
public:
    GLPrimarySurface(GLDirectDraw* owner, const SurfaceDesc& desc, GLRenderTarget* backBuffer)
        : GLObjectSurface(owner, desc), backBuffer(backBuffer) {}
    Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) override;
    Result Flip(Surface* target, std::uint32_t flags) override;
    Result GetAttachedSurface(const SurfaceCaps& caps, Surface** out) override;

protected:
    ~GLPrimarySurface() override;

private:
    GLRenderTarget* backBuffer;  // a reference is held; null when windowed
};

// A memory surface that also reads the back buffer (the capture Blt).
class GLMemorySurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;
    Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) override;
};

// A texture: levels in memory, one GL texture made and filled when bound.
// Once GL holds the levels, their memory is freed unless the texture was
// written again after an upload (then it is one that changes, and keeps it);
// a later Lock or Blt reads the levels back from GL on the context's thread
// and fails with ErrorSurfaceLost on any other.
class GLTextureSurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;
    // Binds the texture on the active unit of `owner`'s context, making or
    // refreshing the GL texture first. False when the texture is unusable.
    bool Bind(GLDirectDraw* owner);
    // GL texture name (0 before the first bind).
    GLuint Name() { return static_cast<GLTextureSurface*>(Root())->name; }
    std::uint32_t LevelCount() { return Root()->Desc().mipMapCount; }
    // The bytes of every level held in memory.
    std::size_t MemoryBytes();

protected:
    ~GLTextureSurface() override;
    void Written() override;
    Result HoldPixels() override;

private:
    // The root's work, with PixelLock() held.
    bool AnyLevelLocked() const;
    void FreeLevels();
    Result ReadLevelsBack();

    GLuint name = 0;
    bool dirty = true;
    bool uploaded = false;   // GL holds the levels
    bool freed = false;      // the levels' memory is freed
    bool keepLevels = false; // written after an upload: the memory stays
};

MemorySurface* MakeGLTextureChain(GLDirectDraw* owner, const SurfaceDesc& desc);

class GLDirect3D : public RefCounted<Direct3D> {
public:
    explicit GLDirect3D(GLDirectDraw* owner) : owner(owner) { owner->AddRef(); }
    ~GLDirect3D() override { owner->Release(); }
    Result EnumDevices(const std::function<bool(const DeviceInfo7&)>& callback) override;
    Result EnumZBufferFormats(const Guid& device, const FormatCallback& callback) override;
    Result CreateDevice(const Guid& device, Surface* target, Device** out) override;

private:
    GLDirectDraw* owner;
};

Device* MakeGLDevice(GLDirectDraw* owner, const DeviceDesc& desc, GLRenderTarget* target);

std::vector<PixelFormat> GLTextureFormats();
DeviceInfo7 GLDeviceInfo(const DeviceDesc& probed, bool hardware);

}  // namespace D3D7
}  // namespace Platform
