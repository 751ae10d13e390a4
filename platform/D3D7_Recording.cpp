/*
 * A fake DirectDraw and Direct3D 7 driver: each call appends a line to the RecordingDriver's log,
 * then asks Scripted for the next result that FailNext queued under that call's name. A queued
 * result is returned in place of the call's own, so a given call can be made to fail a set number
 * of times and the log read back afterwards. CreateDirectDraw makes a RecordingDirectDraw for a
 * known adapter. That object makes RecordingSurface chains in system memory, clippers and a
 * RecordingDirect3D, which in turn makes RecordingDevice objects. Each Direct3D and device object
 * holds a reference on the DirectDraw object that made it, and a device also holds one on its
 * render target.
 */
#include "platform/D3D7_Recording.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/D3D7_Memory.h"

namespace Platform {
namespace D3D7 {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output is formatted into a 512-byte buffer, and vsnprintf stops at 511 characters.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string MatrixText(const Matrix16& m) {
    // Written into one buffer: a scripted run logs a matrix for every draw.
    char text[16 * 32 + 2];
    std::size_t used = 0;
    text[used++] = '[';
    // The size given to snprintf keeps one byte back for the closing bracket. The text is returned
    // by length, so no terminator is needed.
    for (int i = 0; i < 16; ++i)
        used += std::size_t(snprintf(text + used, sizeof text - used - 1, i ? " %g" : "%g", double(m.m[i])));
    text[used++] = ']';
    return std::string(text, used);
}

std::string ColorText(const Color4& c) {
    return Format("(%g,%g,%g,%g)", double(c.r), double(c.g), double(c.b), double(c.a));
}

std::string TransformName(TransformState state) {
    switch (state) {
        case TransformState::World: return "WORLD";
        case TransformState::View: return "VIEW";
        case TransformState::Projection: return "PROJ";
        // Any other state is a texture matrix, named by its distance from Texture0: Texture0 + 2
        // logs as TEX2.
        default: return Format("TEX%u", std::uint32_t(state) - std::uint32_t(TransformState::Texture0));
    }
}

class RecordingDirectDraw;
// Declared ahead because RecordingSurface calls it before RecordingDirectDraw is complete.
RecordingDriver& DriverOf(DirectDraw* owner);

// A memory surface whose presentations and copies are logged and scripted:
// "Flip 0x1" for a flip, "Blt present" for a copy onto the primary (the
// window), "Blt" for any other copy.
class RecordingSurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;

    Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) override {
        RecordingDriver& driver = DriverOf(owner);
        // A copy onto the primary is logged and scripted but copies no pixels. Both kinds use the
        // script name "Blt", so a failure queued for "Blt" hits either kind.
        const bool present = (desc.caps.caps & CapsPrimarySurface) != 0;
        driver.Record(present ? "Blt present" : "Blt");
        Result r = driver.Scripted("Blt");
        if (Failed(r) || present) return r;
        return MemorySurface::Blt(destination, source, sourceRect, flags);
    }
    Result Flip(Surface* target, std::uint32_t flags) override {
        RecordingDriver& driver = DriverOf(owner);
        driver.Record(Format("Flip 0x%x", flags));
        Result r = driver.Scripted("Flip");
        if (Failed(r)) return r;
        // Without a scripted failure, the memory Flip decides, which refuses a surface with no
        // back buffer.
        return MemorySurface::Flip(target, flags);
    }

protected:
    ~RecordingSurface() override = default;
};

class RecordingDevice : public RefCounted<Device> {
public:
    RecordingDevice(RecordingDriver& driver, DirectDraw* owner, const DeviceInfo7& info, MemorySurface* target)
        : driver(driver), owner(owner), info(info), target(target) {
        // The device keeps its DirectDraw object and render target alive until its destructor
        // releases them.
        owner->AddRef();
        target->AddRef();
    }
    ~RecordingDevice() override {
        target->Release();
        owner->Release();
    }

    Result GetCaps(DeviceDesc* out) override {
        if (!out) return ErrorInvalidParams;
        *out = info.desc;
        return Ok;
    }
    Result SetViewport(const Viewport7& v) override {
        driver.Record(Format("SetViewport %u %u %u %u %g %g", v.x, v.y, v.width, v.height, double(v.minZ),
                             double(v.maxZ)));
        return driver.Scripted("SetViewport");
    }
    Result SetRenderTarget(Surface* surface) override {
        driver.Record("SetRenderTarget");
        auto* memory = dynamic_cast<MemorySurface*>(surface);
        if (!memory) return ErrorInvalidParams;
        // The new target is referenced before the old one is released, so setting the current
        // target again keeps it alive. A scripted failure is returned after the target has already
        // changed.
        memory->AddRef();
        target->Release();
        target = memory;
        return driver.Scripted("SetRenderTarget");
    }
    Result Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override {
        driver.Record(Format("Clear flags=%u color=0x%08X z=%g stencil=%u", flags, argb, double(z), stencil));
        Result r = driver.Scripted("Clear");
        if (Failed(r)) return r;
        // Only the colour target is filled; depth and stencil are only logged. The A8R8G8B8 colour
        // is converted first, e.g. 0xFF00FF00 into R5G6B5 becomes 0x07E0.
        if (flags & ClearTarget) {
            const PixelFormat& f = target->Desc().pixelFormat;
            std::uint32_t value = ConvertPixel(argb, MakeFormatA8R8G8B8(), f);
            const std::uint32_t bytes = target->BytesPerPixel();
            const std::uint32_t width = target->Desc().width;
            const std::uint32_t height = target->Desc().height;
            std::lock_guard<std::mutex> guard(target->PixelLock());
            // The first row pixel by pixel, every other row copied from it:
            // scripted runs clear a full-size target in every frame.
            std::uint8_t* pixels = target->Pixels();
            for (std::uint32_t x = 0; x < width; ++x)
                std::memcpy(pixels + size_t(x) * bytes, &value, bytes);
            for (std::uint32_t y = 1; y < height; ++y)
                std::memcpy(pixels + size_t(y) * target->Pitch(), pixels, size_t(width) * bytes);
        }
        return r;
    }
    Result BeginScene() override {
        driver.Record("BeginScene");
        Result r = driver.Scripted("BeginScene");
        if (Failed(r)) return r;
        // The scripted result comes before the scene check, so a queued failure is returned even
        // when the scene state is also wrong, and inScene stays as it was. EndScene checks in the
        // same order.
        if (inScene) return ErrorInScene;
        inScene = true;
        return Ok;
    }
    Result EndScene() override {
        driver.Record("EndScene");
        Result r = driver.Scripted("EndScene");
        if (Failed(r)) return r;
        if (!inScene) return ErrorNotInScene;
        inScene = false;
        return Ok;
    }
    Result SetTransform(TransformState state, const Matrix16& m) override {
        driver.Record("XFORM " + TransformName(state) + " " + MatrixText(m));
        return driver.Scripted("XFORM");
    }
    Result SetRenderState(RenderState state, std::uint32_t value) override {
        driver.Record(Format("RS %u=%u", std::uint32_t(state), value));
        return driver.Scripted("RS");
    }
    Result SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override {
        driver.Record(Format("TSS %u %u=%u", stage, std::uint32_t(state), value));
        // An out-of-range stage is refused before the script is consulted, so it does not use up a
        // queued failure. SetTexture, SetLight and LightEnable check in the same way.
        if (stage >= info.desc.maxTextureBlendStages) return ErrorInvalidParams;
        return driver.Scripted("TSS");
    }
    Result SetTexture(std::uint32_t stage, Surface* texture) override {
        std::string name = "null";
        if (texture) {
            SurfaceDesc d;
            // A texture is logged by its size only, e.g. "SetTexture 0 256x256", and a null one as
            // "null".
            texture->GetSurfaceDesc(&d);
            name = Format("%ux%u", d.width, d.height);
        }
        driver.Record(Format("SetTexture %u ", stage) + name);
        if (stage >= info.desc.maxSimultaneousTextures) return ErrorInvalidParams;
        return driver.Scripted("SetTexture");
    }
    Result SetMaterial(const Material7& m) override {
        driver.Record("SetMaterial d=" + ColorText(m.diffuse) + " a=" + ColorText(m.ambient) +
                      " s=" + ColorText(m.specular) + " e=" + ColorText(m.emissive) +
                      Format(" p=%g", double(m.power)));
        return driver.Scripted("SetMaterial");
    }
    Result SetLight(std::uint32_t index, const Light7& l) override {
        driver.Record(Format("SetLight %u type=%u pos=(%g,%g,%g) dir=(%g,%g,%g) att=(%g,%g,%g) range=%g", index,
                             std::uint32_t(l.type), double(l.position.x), double(l.position.y), double(l.position.z),
                             double(l.direction.x), double(l.direction.y), double(l.direction.z),
                             double(l.attenuation0), double(l.attenuation1), double(l.attenuation2),
                             double(l.range)) +
                      " d=" + ColorText(l.diffuse) + " a=" + ColorText(l.ambient) + " s=" + ColorText(l.specular));
        if (index >= info.desc.maxActiveLights) return ErrorInvalidParams;
        // Only the three light types are accepted; any other value is refused after being logged.
        if (l.type != LightType::Point && l.type != LightType::Spot && l.type != LightType::Directional)
            return ErrorInvalidParams;
        return driver.Scripted("SetLight");
    }
    Result LightEnable(std::uint32_t index, bool enable) override {
        driver.Record(Format("LightEnable %u %d", index, enable ? 1 : 0));
        if (index >= info.desc.maxActiveLights) return ErrorInvalidParams;
        return driver.Scripted("LightEnable");
    }
    Result DrawIndexedPrimitive(Primitive primitive, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                                const void* indices, std::uint32_t indexCount, std::uint32_t indexSize, std::uint32_t) override {
        driver.Record(Format("DIP %s fvf=0x%x v=%u i=%u w=%u",
                             primitive == Primitive::TriangleStrip ? "strip" : "list", fvf, vertexCount, indexCount,
                             indexSize));
        // Scripted failures come before the scene and content checks. A draw outside
        // BeginScene/EndScene fails, and since nothing is drawn, ValidateDraw's result is the
        // call's result.
        Result r = driver.Scripted("DIP");
        if (Failed(r)) return r;
        if (!inScene) return ErrorNotInScene;
        return ValidateDraw(primitive, fvf, vertices, vertexCount, indices, indexCount, indexSize);
    }
    Result EnumTextureFormats(const FormatCallback& callback) override {
        for (const PixelFormat& f : driver.textureFormats)
            if (!callback(f)) break;
        return Ok;
    }

private:
    RecordingDriver& driver;
    DirectDraw* owner;
    DeviceInfo7 info;
    MemorySurface* target;
    bool inScene = false;
};

class RecordingDirect3D : public RefCounted<Direct3D> {
public:
    RecordingDirect3D(RecordingDriver& driver, DirectDraw* owner, const RecordingDriver::Adapter& adapter)
        : driver(driver), owner(owner), adapter(adapter) {
        owner->AddRef();
    }
    ~RecordingDirect3D() override { owner->Release(); }

    Result EnumDevices(const std::function<bool(const DeviceInfo7&)>& callback) override {
        for (const DeviceInfo7& d : adapter.devices)
            if (!callback(d)) break;
        return Ok;
    }
    Result EnumZBufferFormats(const Guid& device, const FormatCallback& callback) override {
        // Depth formats are listed only for a device GUID this adapter offers, and every such
        // device gets the same list.
        if (!Find(device)) return ErrorInvalidParams;
        for (const PixelFormat& f : adapter.depthFormats)
            if (!callback(f)) break;
        return Ok;
    }
    Result CreateDevice(const Guid& guid, Surface* target, Device** out) override {
        const DeviceInfo7* info = Find(guid);
        // The name is logged before the out pointer is checked, so even a call with a null out
        // leaves a line.
        driver.Record("CreateDevice " + (info ? info->name : std::string("unknown")));
        if (!out) return ErrorInvalidParams;
        *out = nullptr;
        Result r = driver.Scripted("CreateDevice");
        if (Failed(r)) return r;
        auto* memory = dynamic_cast<MemorySurface*>(target);
        // An unknown GUID, or a target that is not a memory surface, is refused only after the
        // script was consulted.
        if (!info || !memory) return ErrorInvalidParams;
        *out = new RecordingDevice(driver, owner, *info, memory);
        return Ok;
    }

private:
    const DeviceInfo7* Find(const Guid& guid) const {
        for (const DeviceInfo7& d : adapter.devices)
            if (d.desc.deviceGuid == guid) return &d;
        return nullptr;
    }

    RecordingDriver& driver;
    DirectDraw* owner;
    RecordingDriver::Adapter adapter;
};

class RecordingDirectDraw : public RefCounted<DirectDraw> {
public:
    RecordingDirectDraw(RecordingDriver& driver, const RecordingDriver::Adapter& adapter)
        : driver(driver), adapter(adapter) {
        // The driver counts the RecordingDirectDraw objects alive at once; the destructor takes
        // this back.
        ++driver.liveDirectDraws;
        display.width = adapter.desktop.width;
        display.height = adapter.desktop.height;
        display.bits = adapter.desktop.bitsPerPixel;
    }
    ~RecordingDirectDraw() override { --driver.liveDirectDraws; }

    Result GetCaps(DriverCaps* driverCaps, DriverCaps* emulation) override {
        // Either pointer may be null; emulation caps are always reported empty.
        if (driverCaps) *driverCaps = adapter.caps;
        if (emulation) *emulation = DriverCaps{};
        return Ok;
    }
    Result EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) override {
        for (const RecordingDriver::Mode& m : adapter.modes)
            if (!callback(ModeDesc(m))) break;
        return Ok;
    }
    Result SetCooperativeLevel(WindowHandle, std::uint32_t flags) override {
        driver.Record(Format("SetCooperativeLevel 0x%x", flags));
        return driver.Scripted("SetCooperativeLevel");
    }
    Result GetDisplayMode(SurfaceDesc* out) override {
        if (!out) return ErrorInvalidParams;
        *out = ModeDesc(display);
        return Ok;
    }
    Result SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint32_t refreshRate, std::uint32_t) override {
        driver.Record(Format("SetDisplayMode %ux%ux%u", width, height, bits));
        Result r = driver.Scripted("SetDisplayMode");
        if (Failed(r)) return r;
        for (const RecordingDriver::Mode& m : adapter.modes) {
            // Only a listed mode with the same width, height and bit depth is taken, with the
            // requested refresh rate stored as given. Otherwise the display stays as it was.
            if (m.width == width && m.height == height && m.bits == bits) {
                display = m;
                display.refreshRate = refreshRate;
                return Ok;
            }
        }
        return ErrorUnsupportedMode;
    }
    Result CreateSurface(const SurfaceDesc& request, Surface** out) override {
        if (!out) return ErrorInvalidParams;
        *out = nullptr;
        SurfaceDesc desc = request;
        // The description is completed before logging, so the log shows the real size, e.g. the
        // display's for a primary. A description that cannot be completed is logged but uses up no
        // scripted failure.
        Result r = CompleteSurfaceDesc(desc, ModeDesc(display).pixelFormat, display.width, display.height);
        driver.Record(Format("CreateSurface caps=0x%x %ux%u", request.caps.caps, desc.width, desc.height));
        if (Failed(r)) return r;
        r = driver.Scripted("CreateSurface");
        if (Failed(r)) return r;
        *out = MemorySurface::MakeChain<RecordingSurface>(this, desc);
        return Ok;
    }
    Result CreateClipper(std::uint32_t, Clipper** out) override {
        driver.Record("CreateClipper");
        if (!out) return ErrorInvalidParams;
        *out = nullptr;
        Result r = driver.Scripted("CreateClipper");
        if (Failed(r)) return r;
        *out = new MemoryClipper;
        return Ok;
    }
    Result WaitForVerticalBlank(std::uint32_t) override {
        driver.Record("WaitForVerticalBlank");
        return driver.Scripted("WaitForVerticalBlank");
    }
    Result RestoreAllSurfaces() override {
        driver.Record("RestoreAllSurfaces");
        return driver.Scripted("RestoreAllSurfaces");
    }
    Result TestCooperativeLevel() override {
        driver.Record("TestCooperativeLevel");
        return driver.Scripted("TestCooperativeLevel");
    }
    Result QueryDirect3D(Direct3D** out) override {
        if (!out) return ErrorInvalidParams;
        *out = nullptr;
        // This adapter flag fails the query with no log line and without consulting the script.
        if (adapter.failQueryDirect3D) return ErrorGeneric;
        *out = new RecordingDirect3D(driver, this, adapter);
        return Ok;
    }

private:
    // A mode as a surface description: 16 bits uses R5G6B5 masks, and any other depth uses
    // X8R8G8B8 masks with the bit count overwritten. The pitch has no padding, e.g. 800 wide at 16
    // bits gives 1600.
    static SurfaceDesc ModeDesc(const RecordingDriver::Mode& m) {
        SurfaceDesc d;
        d.flags = DescWidth | DescHeight | DescPixelFormat | DescRefreshRate | DescPitch;
        d.width = m.width;
        d.height = m.height;
        d.refreshRate = m.refreshRate;
        d.pixelFormat = m.bits == 16 ? MakeFormatR5G6B5() : MakeFormatX8R8G8B8();
        d.pixelFormat.rgbBitCount = m.bits;
        d.pitch = std::int32_t(m.width * ((m.bits + 7) / 8));
        return d;
    }

    RecordingDriver& driver;
    RecordingDriver::Adapter adapter;
    RecordingDriver::Mode display;

    friend RecordingDriver& DriverOf(DirectDraw* owner);
};

// The cast holds for an owner that is a RecordingDirectDraw, which CreateSurface passes as this
// for every RecordingSurface.
RecordingDriver& DriverOf(DirectDraw* owner) { return static_cast<RecordingDirectDraw*>(owner)->driver; }

}  // namespace

RecordingDriver::RecordingDriver() {
    Adapter primary;
    // A 1280 × 1024 limit keeps five sizes, each at two depths, so ten modes.
    primary.modes = StandardModes(1280, 1024);
    primary.devices = {HardwareDevice(), SoftwareDevice()};
    primary.depthFormats = {MakeDepthFormat(16, 0), MakeDepthFormat(32, 0), MakeDepthFormat(32, 8)};
    adapters.push_back(primary);
    textureFormats = {MakeFormatA8R8G8B8(), MakeFormatX8R8G8B8(), MakeFormatR5G6B5(),
                      MakeFormatX1R5G5B5(), MakeFormatA1R5G5B5(), MakeFormatA4R4G4B4()};
}

DeviceInfo7 RecordingDriver::HardwareDevice() {
    DeviceInfo7 d;
    d.description = "Recording hardware device";
    d.name = "Recording T&L HAL";
    d.desc.deviceCaps = DeviceHardwareRasterization;
    d.desc.renderBitDepths = Depth16 | Depth24 | Depth32;
    d.desc.zBufferBitDepths = Depth16 | Depth24 | Depth32;
    d.desc.maxTextureWidth = 2048;
    d.desc.maxTextureHeight = 2048;
    d.desc.maxAnisotropy = 8;
    d.desc.maxTextureBlendStages = 8;
    d.desc.maxSimultaneousTextures = 4;
    d.desc.maxActiveLights = 8;
    d.desc.deviceGuid = TnLHalDeviceGuid;
    return d;
}

DeviceInfo7 RecordingDriver::SoftwareDevice() {
    // Starts from the hardware device and changes only description, name, caps, anisotropy,
    // texture count and GUID.
    DeviceInfo7 d = HardwareDevice();
    d.description = "Recording software device";
    d.name = "Recording RGB";
    d.desc.deviceCaps = 0;
    d.desc.maxAnisotropy = 1;
    d.desc.maxSimultaneousTextures = 2;
    d.desc.deviceGuid = RgbDeviceGuid;
    return d;
}

// Sizes above either limit are skipped. Each remaining size is listed at 16 and then 32 bits at 60
// Hz, smallest first.
std::vector<RecordingDriver::Mode> RecordingDriver::StandardModes(std::uint32_t maxWidth, std::uint32_t maxHeight) {
    static const std::uint32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                        {1152, 864}, {1280, 1024}, {1600, 1200}};
    std::vector<Mode> modes;
    for (const auto& s : sizes) {
        if (s[0] > maxWidth || s[1] > maxHeight) continue;
        for (std::uint32_t bits : {16u, 32u}) modes.push_back(Mode{s[0], s[1], bits, 60});
    }
    return modes;
}

void RecordingDriver::FailNext(const std::string& call, Result result, int times) {
    std::lock_guard<std::mutex> hold(lock);
    // Appends times copies of result behind any results already queued for call; a times of zero
    // or less adds nothing.
    for (int i = 0; i < times; ++i) failures[call].push_back(result);
}

std::vector<std::string> RecordingDriver::Log() const {
    std::lock_guard<std::mutex> hold(lock);
    return log;
}

void RecordingDriver::ClearLog() {
    std::lock_guard<std::mutex> hold(lock);
    log.clear();
}

std::vector<std::string> RecordingDriver::Lines(const std::string& prefix) const {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> found;
    // Lines starting with prefix, in log order; an empty prefix returns the whole log.
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

void RecordingDriver::Record(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    log.push_back(std::move(line));
}

Result RecordingDriver::Scripted(const std::string& call) {
    std::lock_guard<std::mutex> hold(lock);
    // The oldest queued result for call is taken out and returned, or Ok when none is left, so
    // each queued failure is used exactly once.
    auto it = failures.find(call);
    if (it == failures.end() || it->second.empty()) return Ok;
    Result r = it->second.front();
    it->second.erase(it->second.begin());
    return r;
}

const RecordingDriver::Adapter* RecordingDriver::FindAdapter(const Guid* guid) const {
    for (const Adapter& a : adapters) {
        // A null guid finds the primary adapter. A guid matches only a non-primary adapter, so
        // passing the primary's own guid finds nothing.
        if (!guid && a.primary) return &a;
        if (guid && !a.primary && a.guid == *guid) return &a;
    }
    return nullptr;
}

Result RecordingDriver::EnumerateAdapters(const std::function<bool(const AdapterInfo7&)>& callback) {
    for (const Adapter& a : adapters) {
        AdapterInfo7 info;
        // The primary reports a null GUID, which FindAdapter maps back to it. Other GUID pointers
        // point into adapters.
        info.guid = a.primary ? nullptr : &a.guid;
        info.description = a.description;
        info.name = a.name;
        if (!callback(info)) break;
    }
    return Ok;
}

Result RecordingDriver::CreateDirectDraw(const Guid* guid, DirectDraw** out) {
    const Adapter* adapter = FindAdapter(guid);
    Record("DirectDrawCreate " + (adapter ? adapter->description : std::string("unknown")));
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    // The script is consulted after the log line and the out check. An unknown adapter, or one
    // marked to fail, then gives ErrorGeneric.
    Result r = Scripted("DirectDrawCreate");
    if (Failed(r)) return r;
    if (!adapter || adapter->failCreateDirectDraw) return ErrorGeneric;
    *out = new RecordingDirectDraw(*this, *adapter);
    return Ok;
}

bool RecordingDriver::GetDesktopSettings(const Guid* guid, DisplaySettings* out) {
    const Adapter* adapter = FindAdapter(guid);
    // Returns false and leaves out untouched for an unknown adapter or a null out.
    if (!adapter || !out) return false;
    *out = adapter->desktop;
    return true;
}

}  // namespace D3D7
}  // namespace Platform
