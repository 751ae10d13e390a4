#pragma once

// The GL backend of the Direct3D 7 layer: SDL2 windows with an OpenGL 2.1
// compatibility context (Mesa). How it stands in for the platform:
// - One adapter per SDL display; display 0 is the primary display driver.
// - Two devices on the same GL implementation: a hardware T&L device and a
//   software one; their limits come from a probe context.
// - The back buffer is a framebuffer object of the mode's size. When it has
//   the window's drawable size, nothing is letterboxed and no one asked to
//   keep frames (DirectDraw::KeepPresentedFrames), the device draws the frame
//   straight into the window's own back buffer instead and presenting (the
//   windowed Blt to the primary and the fullscreen Flip) is the buffer swap;
//   the choice is made per frame, before it is drawn. Otherwise presenting
//   copies the framebuffer object into the window's drawable, scaled with its
//   aspect kept and letterboxed in black (ComputePresentRect), then swaps,
//   and the frame stays readable after presenting; a frame drawn into the
//   window while keeping was turned on is copied back into the framebuffer
//   object before the swap. Fullscreen is emulated: the window layer makes a
//   desktop-sized borderless window; no real display mode is ever set.
// - The GL context belongs to the DirectDraw object: made on the window named
//   by SetCooperativeLevel (a hidden window of its own when none was named)
//   when the first GL object is needed, destroyed with the object.
// - Texture surfaces keep their levels in memory and reach GL when first
//   bound for drawing, so a loading thread can make and fill them. Once GL
//   holds them, the memory is freed unless the texture is written again
//   after an upload; a later Lock or Blt reads them back from GL on the
//   context's thread (ErrorSurfaceLost on any other).
// - Device buffers are GL buffer objects of the DirectDraw object's context;
//   a draw reads each block from one or from client memory, and the layer
//   keeps the two buffer bindings itself instead of asking GL.
// - GL contexts are not lost on X11; loss is synthesised: a minimised
//   fullscreen window answers ErrorNoExclusiveMode, a desktop mode change
//   under a windowed device ErrorWrongMode once; the hooks below inject the
//   rest for tests.

#include <cstddef>
#include <vector>

#include "platform/D3D7.h"

namespace Platform {
namespace D3D7 {

class GLDriver : public Driver {
public:
    Result EnumerateAdapters(const std::function<bool(const AdapterInfo7&)>& callback) override;
    Result CreateDirectDraw(const Guid* adapter, DirectDraw** out) override;
    bool GetDesktopSettings(const Guid* adapter, DisplaySettings* out) override;
    Rect GetDesktopRect() override;

    // ---- Test hooks ----
    // TestCooperativeLevel answers `code` for the next `calls` calls.
    void InjectCooperativeResult(Result code, int calls);
    // The next RestoreAllSurfaces, BeginScene or present (Flip or Blt to the
    // primary) fails with `code`.
    void FailNextRestore(Result code) { nextRestore = code; }
    void FailNextBeginScene(Result code) { nextBeginScene = code; }
    void FailNextPresent(Result code) { nextPresent = code; }
    // CreateDevice with this device GUID fails until cleared.
    void FailCreateDevice(const Guid& device, bool fail);
    // Right after every swap of a frame drawn straight into the window, its
    // back buffer is cleared to `argb`: the GL under the virtual X server
    // keeps the back buffer over a swap, so a re-present or a read-back that
    // relied on it would otherwise pass by chance.
    void ClearWindowAfterSwap(bool on, std::uint32_t argb = 0xFFFF00FF) {
        sentinelOn = on;
        sentinel = argb;
    }
    // Presents so far: of frames drawn straight into the window, and of
    // frames copied from the back buffer's framebuffer.
    std::uint32_t PresentsInWindow() const { return presentsInWindow; }
    std::uint32_t PresentsCopied() const { return presentsCopied; }
    // Device buffer uploads so far, and draws whose vertices came from a
    // device buffer and from client memory.
    std::uint32_t BufferUploads() const { return bufferUploads; }
    std::uint32_t DrawsFromBuffers() const { return drawsFromBuffers; }
    std::uint32_t DrawsFromMemory() const { return drawsFromMemory; }
    void ClearHooks();

    // Used by the backend's objects.
    Result TakeCooperativeResult();
    Result TakeRestoreResult() { return Take(nextRestore); }
    Result TakeBeginSceneResult() { return Take(nextBeginScene); }
    Result TakePresentResult() { return Take(nextPresent); }
    bool CreateDeviceFails(const Guid& device) const;
    bool SentinelAfterSwap(std::uint32_t& argb) const {
        argb = sentinel;
        return sentinelOn;
    }
    void CountPresent(bool inWindow) { ++(inWindow ? presentsInWindow : presentsCopied); }
    void CountUpload() { ++bufferUploads; }
    void CountDraw(bool fromBuffer) { ++(fromBuffer ? drawsFromBuffers : drawsFromMemory); }
    // The limits of the GL implementation, read once from a probe context.
    const DeviceDesc& ProbedCaps();

private:
    static Result Take(Result& slot) {
        Result r = slot;
        slot = Ok;
        return r;
    }

    Result cooperativeResult = Ok;
    int cooperativeCalls = 0;
    Result nextRestore = Ok;
    Result nextBeginScene = Ok;
    Result nextPresent = Ok;
    bool failHardware = false;
    bool failSoftware = false;
    bool sentinelOn = false;
    std::uint32_t sentinel = 0;
    std::uint32_t presentsInWindow = 0, presentsCopied = 0;
    std::uint32_t bufferUploads = 0, drawsFromBuffers = 0, drawsFromMemory = 0;
    bool probed = false;
    DeviceDesc probedCaps;
};

GLDriver& GetGLDriver();

// For benchmarks: waits until GL has carried out every command given so far
// on the calling thread's current context, so that a timed frame includes
// its drawing. Does nothing on a thread without a current context.
void FinishDrawing();

// For tests: the texels of one mip level of a texture surface as GL holds
// them (uploaded first when needed), each packed ARGB, the first row the one
// at v = 0. The active unit's binding is left as it was. False when the
// surface is no GL texture or its context cannot be made current.
bool ReadTextureLevel(Surface* texture, std::uint32_t level, std::vector<std::uint32_t>& argb, std::uint32_t& width,
                      std::uint32_t& height);

// For tests: the bytes of a texture surface's levels held in memory beside
// GL's copy (0 for a surface that is no GL texture).
std::size_t TextureBytesInMemory(Surface* texture);

}  // namespace D3D7
}  // namespace Platform
