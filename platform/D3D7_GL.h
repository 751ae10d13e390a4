#pragma once

// The GL backend of the Direct3D 7 layer: SDL2 windows with an OpenGL 2.1
// compatibility context (Mesa). How it stands in for the platform:
// - One adapter per SDL display; display 0 is the primary display driver.
// - Two devices on the same GL implementation: a hardware T&L device and a
//   software one; their limits come from a probe context.
// - The back buffer is a framebuffer object of the mode's size; presenting
//   (the windowed Blt to the primary and the fullscreen Flip) copies it into
//   the window's drawable, scaled with its aspect kept and letterboxed in
//   black (ComputePresentRect), then swaps. Fullscreen is emulated: the
//   window layer makes a desktop-sized borderless window; no real display
//   mode is ever set. The frame stays readable after presenting.
// - The GL context belongs to the DirectDraw object: made on the window named
//   by SetCooperativeLevel (a hidden window of its own when none was named)
//   when the first GL object is needed, destroyed with the object.
// - Texture surfaces keep their levels in memory and reach GL when first
//   bound for drawing, so a loading thread can make and fill them.
// - GL contexts are not lost on X11; loss is synthesised: a minimised
//   fullscreen window answers ErrorNoExclusiveMode, a desktop mode change
//   under a windowed device ErrorWrongMode once; the hooks below inject the
//   rest for tests.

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
    void ClearHooks();

    // Used by the backend's objects.
    Result TakeCooperativeResult();
    Result TakeRestoreResult() { return Take(nextRestore); }
    Result TakeBeginSceneResult() { return Take(nextBeginScene); }
    Result TakePresentResult() { return Take(nextPresent); }
    bool CreateDeviceFails(const Guid& device) const;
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

}  // namespace D3D7
}  // namespace Platform
