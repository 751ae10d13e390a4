#pragma once

// The recording backend of the Direct3D 7 layer, for tests: no window, no
// GL. Every call is logged as one line of text, for example
//   "RS 22=2"                       a render state (state=value)
//   "TSS 0 16=2"                    a texture-stage state (stage state=value)
//   "XFORM VIEW [1 0 0 0 ...]"      a transform (WORLD, VIEW, PROJ, TEX0..TEX7)
//   "DIP list fvf=0x152 v=24 i=36 w=2"
// and answered from a script: the adapters, their modes, devices and depth
// formats, the texture formats, and failures queued per call name. Surfaces
// keep their pixels in memory; a Clear fills the render target, so the
// capture path can be checked without a display. The log and the script may
// be used from several threads (a loader's worker makes surfaces while the
// main thread draws and clears the log).

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/D3D7.h"

namespace Platform {
namespace D3D7 {

class RecordingDriver : public Driver {
public:
    struct Mode {
        std::uint32_t width = 0, height = 0, bits = 32, refreshRate = 60;
    };
    struct Adapter {
        bool primary = true;  // the primary display driver (no GUID)
        Guid guid;
        std::string description = "Recording display";
        std::string name = "display";
        DisplaySettings desktop{1280, 1024, 32};
        DriverCaps caps{0, Caps2CanRenderWindowed, 0};
        std::vector<Mode> modes;
        std::vector<DeviceInfo7> devices;
        std::vector<PixelFormat> depthFormats;
        bool failCreateDirectDraw = false;
        bool failQueryDirect3D = false;
    };

    // One primary adapter with a 1280 x 1024 x 32 desktop, the standard modes
    // from 640 x 480 to 1280 x 1024 at 16 and 32 bits, a hardware T&L device
    // and a software device, the depth formats D16, D24X8, D24S8 and the six
    // texture formats.
    RecordingDriver();

    static DeviceInfo7 HardwareDevice();
    static DeviceInfo7 SoftwareDevice();
    static std::vector<Mode> StandardModes(std::uint32_t maxWidth, std::uint32_t maxHeight);

    std::vector<Adapter> adapters;
    Rect desktopRect{0, 0, 1280, 1024};
    std::vector<PixelFormat> textureFormats;

    // The next `times` calls named `call` (the first word of its log line,
    // e.g. "CreateDevice", "BeginScene", "TestCooperativeLevel",
    // "RestoreAllSurfaces", "Blt", "Flip") return `result`.
    void FailNext(const std::string& call, Result result, int times = 1);

    // A copy: the log may grow on another thread while it is read.
    std::vector<std::string> Log() const;
    void ClearLog();
    // The lines that begin with prefix, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    size_t Count(const std::string& prefix) const { return Lines(prefix).size(); }
    // DirectDraw objects not yet destroyed.
    int LiveDirectDraws() const { return liveDirectDraws; }

    Result EnumerateAdapters(const std::function<bool(const AdapterInfo7&)>& callback) override;
    Result CreateDirectDraw(const Guid* adapter, DirectDraw** out) override;
    bool GetDesktopSettings(const Guid* adapter, DisplaySettings* out) override;
    Rect GetDesktopRect() override { return desktopRect; }

    // Used by the recording objects.
    void Record(std::string line);
    // Ok, or the failure queued for this call.
    Result Scripted(const std::string& call);
    int liveDirectDraws = 0;

private:
    const Adapter* FindAdapter(const Guid* guid) const;

    mutable std::mutex lock;  // guards log and failures
    std::vector<std::string> log;
    std::map<std::string, std::vector<Result>> failures;
};

}  // namespace D3D7
}  // namespace Platform
