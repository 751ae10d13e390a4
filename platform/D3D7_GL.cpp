/*
 * Maps a DirectDraw/Direct3D 7 style API onto SDL windows and an OpenGL 2.1 compatibility context.
 * GLDriver lists displays under GUIDs that carry the display index, probes GL limits once, and
 * holds test hooks that inject results and count presents and uploads. GLDirectDraw owns one
 * context, which MakeCurrent creates lazily on the game window or on a hidden window of its own,
 * and it emulates display modes by only recording them. Render targets are framebuffer objects
 * that Present blits to the window or lets the swap show directly. Surfaces, buffers and devices
 * do their GL work through their owning GLDirectDraw, whose context thread is checked when the
 * thread check is built in.
 */
#include "platform/D3D7_GL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/D3D7_GLInternal.h"
#include "platform/D3D7_GLPicture.h"
#include "platform/WindowSDL.h"

namespace Platform {
namespace D3D7 {

namespace {

// Keeps SDL's video subsystem up for the scope's life.
class VideoScope {
public:
    // ok records whether this scope's init succeeded, so the destructor balances only an init that
    // actually happened.
    VideoScope() : ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoScope() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Copying is deleted because a copy would quit the subsystem a second time.
    VideoScope(const VideoScope&) = delete;
    VideoScope& operator=(const VideoScope&) = delete;
    bool ok;
};

// Builds a display's GUID from a fixed 16-byte pattern whose last byte is replaced by the index,
// so only indexes 0 to 255 survive the round trip through DisplayIndex.
Guid DisplayGuid(int index) {
    Guid g;
    std::memcpy(g.bytes, "BrassmothDisplay", 16);
    g.bytes[15] = std::uint8_t(index);
    return g;
}

// The display an adapter GUID names: null is display 0.
int DisplayIndex(const Guid* guid) {
    // Rebuilds the GUID from its own last byte; any difference in the other 15 bytes means it was
    // not made by DisplayGuid, and -1 is returned.
    if (!guid) return 0;
    Guid probe = DisplayGuid(guid->bytes[15]);
    if (probe != *guid) return -1;
    return guid->bytes[15];
}

// Mode records only carry 16 or 32 bits; X servers report 24-bit depths.
std::uint32_t NominalBits(std::uint32_t sdlFormat) {
    // For example a 24-bit X format reports 24 and is recorded as 32, a 16-bit format stays 16,
    // and anything of 16 or fewer bits passes through unchanged.
    std::uint32_t bits = SDL_BITSPERPIXEL(sdlFormat);
    return bits > 16 ? 32 : bits;
}

// Requests a double-buffered GL 2.1 compatibility context; SDL applies these attributes to
// contexts created afterwards, so this must run before every SDL_GL_CreateContext.
void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

// Drains every pending GL error flag, since GL can hold several at once and a leftover would be
// blamed on the next operation, but maps only the first one seen. For example GL_INVALID_VALUE
// followed by GL_OUT_OF_MEMORY yields ErrorInvalidParams.
Result TakeGLError() {
    Result result = Ok;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (result != Ok) continue;
        if (e == GL_INVALID_ENUM || e == GL_INVALID_VALUE)
            result = ErrorInvalidParams;
        else if (e == GL_OUT_OF_MEMORY)
            result = ErrorOutOfMemory;
        else
            result = ErrorGeneric;
    }
    return result;
}

// ---- Driver ----------------------------------------------------------------

GLDriver& GetGLDriver() {
    // SDL's video (and with it the X connection and the loaded GL driver)
    // stays up from the first use to the end of the process: re-opening the
    // display for every device costs more than it saves.
    static bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Function-local statics are initialised once and thread-safely, so every caller shares this
    // one driver with its hooks and cached caps.
    static GLDriver driver;
    (void)video;
    return driver;
}

// Reports one adapter per SDL display and stops early when the callback returns false.
Result GLDriver::EnumerateAdapters(const std::function<bool(const AdapterInfo7&)>& callback) {
    // Holds video up only for the enumeration; SDL counts subsystem inits, so this nests inside
    // any other init.
    VideoScope video;
    if (!video.ok) return ErrorGeneric;
    int count = SDL_GetNumVideoDisplays();
    // The vector is sized before the loop so the GUID pointers handed to the callback are never
    // moved by a reallocation while enumeration runs.
    std::vector<Guid> guids(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        guids[size_t(i)] = DisplayGuid(i);
        AdapterInfo7 info;
        // Display 0 is reported with a null GUID, matching DisplayIndex, which reads null as
        // display 0.
        info.guid = i == 0 ? nullptr : &guids[size_t(i)];
        const char* name = SDL_GetDisplayName(i);
        // A display with no name is described by its index instead, for example "GL display 1".
        info.description = std::string("GL display ") + (name ? name : std::to_string(i));
        info.name = "display" + std::to_string(i);
        if (!callback(info)) break;
    }
    return Ok;
}

// Returns a new GLDirectDraw for the display the GUID names; a GUID not made by DisplayGuid is
// rejected as invalid.
Result GLDriver::CreateDirectDraw(const Guid* adapter, DirectDraw** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    int index = DisplayIndex(adapter);
    if (index < 0) return ErrorInvalidParams;
    // The object is built before the display count is read because its constructor brings SDL
    // video up; a valid GUID for a display that is not connected is then dropped through Release.
    auto* dd = new GLDirectDraw(*this, index);
    if (index >= SDL_GetNumVideoDisplays()) {
        dd->Release();
        return ErrorGeneric;
    }
    *out = dd;
    return Ok;
}

// Fills the desktop mode of the named display; any failure, including a null out or a foreign
// GUID, returns false and leaves out untouched.
bool GLDriver::GetDesktopSettings(const Guid* adapter, DisplaySettings* out) {
    VideoScope video;
    int index = DisplayIndex(adapter);
    SDL_DisplayMode mode;
    if (!video.ok || !out || index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return false;
    out->width = std::uint32_t(mode.w);
    out->height = std::uint32_t(mode.h);
    out->bitsPerPixel = NominalBits(mode.format);
    return true;
}

// Gives display 0's bounds as left/top/right/bottom; if video or the query fails, r stays as
// Rect's default.
Rect GLDriver::GetDesktopRect() {
    VideoScope video;
    Rect r;
    SDL_Rect bounds;
    if (video.ok && SDL_GetDisplayBounds(0, &bounds) == 0) {
        r.left = bounds.x;
        r.top = bounds.y;
        r.right = bounds.x + bounds.w;
        r.bottom = bounds.y + bounds.h;
    }
    return r;
}

// Test hook: the next calls calls to TakeCooperativeResult return code.
void GLDriver::InjectCooperativeResult(Result code, int calls) {
    cooperativeResult = code;
    cooperativeCalls = calls;
}

// For example after InjectCooperativeResult(X, 2), successive calls return X, X, then Ok from then
// on.
Result GLDriver::TakeCooperativeResult() {
    if (cooperativeCalls <= 0) return Ok;
    --cooperativeCalls;
    return cooperativeResult;
}

// Both hardware device GUIDs share one flag, and any other GUID sets the software flag.
void GLDriver::FailCreateDevice(const Guid& device, bool fail) {
    if (device == TnLHalDeviceGuid || device == HalDeviceGuid)
        failHardware = fail;
    else
        failSoftware = fail;
}

bool GLDriver::CreateDeviceFails(const Guid& device) const {
    if (device == TnLHalDeviceGuid || device == HalDeviceGuid) return failHardware;
    return failSoftware;
}

// Resets every injected result and counter so one test's hooks cannot leak into the next.
void GLDriver::ClearHooks() {
    cooperativeResult = Ok;
    cooperativeCalls = 0;
    nextRestore = nextBeginScene = nextPresent = Ok;
    sentinelOn = false;
    presentsInWindow = presentsCopied = 0;
    bufferUploads = drawsFromBuffers = drawsFromMemory = 0;
    failHardware = failSoftware = false;
}

// Probes GL limits once per process; probed is set before any work, so a failed probe is never
// retried and the defaults below stay cached.
const DeviceDesc& GLDriver::ProbedCaps() {
    if (probed) return probedCaps;
    probed = true;
    // Defaults used whenever no window or context can be made for the probe.
    probedCaps.maxTextureWidth = probedCaps.maxTextureHeight = 2048;
    probedCaps.maxSimultaneousTextures = probedCaps.maxTextureBlendStages = 2;
    probedCaps.maxAnisotropy = 1;
    probedCaps.maxActiveLights = 8;
    VideoScope video;
    if (!video.ok) return probedCaps;
    // The caller's current window and context are saved because creating the probe context makes
    // it current.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SetContextAttributes();
    // A hidden 1x1 window is enough to host a context for querying limits.
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return probedCaps;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) {
        GLint size = 0, units = 0, lights = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        glGetIntegerv(GL_MAX_LIGHTS, &lights);
        if (size > 0) probedCaps.maxTextureWidth = probedCaps.maxTextureHeight = std::uint32_t(size);
        // Texture units are capped at 8; for example a driver reporting 32 units is recorded as 8
        // simultaneous textures and 8 blend stages.
        if (units > 0) probedCaps.maxSimultaneousTextures = probedCaps.maxTextureBlendStages = std::uint32_t(std::min(units, 8));
        if (lights > 0) probedCaps.maxActiveLights = std::uint32_t(lights);
        if (SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic")) {
            GLfloat anisotropy = 1;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
            // The float limit is truncated and kept at least 1, so 16.0 becomes 16.
            probedCaps.maxAnisotropy = std::uint32_t(std::max(1.0f, anisotropy));
        }
        // Drains any error the queries raised, such as an enum a driver does not know.
        TakeGLError();
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    // Restores the caller's context only if there was one; otherwise nothing is made current
    // afterwards.
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return probedCaps;
}

// ---- Thread check ------------------------------------------------------------

namespace {
// Guards faultLog, which SetFaultLog can replace from any thread.
std::mutex faultLogLock;
FaultLog faultLog;
}  // namespace

void SetFaultLog(FaultLog log) {
    std::lock_guard<std::mutex> guard(faultLogLock);
    faultLog = std::move(log);
}

bool IsThreadCheckBuiltIn() {
#ifdef MOSSGARDEN_GL_THREAD_CHECK
    return true;
#else
    return false;
#endif
}

// Aborts when a GL call on this context comes from a thread other than the one that created it,
// and does nothing when the check is not built in.
void GLDirectDraw::CheckContextThread() const {
#ifdef MOSSGARDEN_GL_THREAD_CHECK
    // Before a context exists there is no thread to check against.
    if (!context || std::this_thread::get_id() == contextThread) return;
    const std::string line = "GL context \"" + contextName + "\" called on a thread that did not make it";
    FaultLog log;
    {
        std::lock_guard<std::mutex> guard(faultLogLock);
        // The callback is copied under the lock and run outside it, so a callback that itself
        // calls SetFaultLog cannot deadlock.
        log = faultLog;
    }
    if (log) log(line);
    // The line also goes to stderr and is flushed, so it survives the abort even with no log
    // installed.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
#endif
}

// ---- DirectDraw --------------------------------------------------------------

GLDirectDraw::GLDirectDraw(GLDriver& driver, int displayIndex) : driver(driver), displayIndex(displayIndex) {
    // Each instance takes its own video reference, which the destructor releases; SDL counts
    // these, so displays stay queryable while any instance lives.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode mode;
    // If the desktop query fails, desktopAtStart keeps its default values, and the emulated mode
    // starts from them.
    if (SDL_GetDesktopDisplayMode(displayIndex, &mode) == 0) {
        desktopAtStart.width = std::uint32_t(mode.w);
        desktopAtStart.height = std::uint32_t(mode.h);
        desktopAtStart.bitsPerPixel = NominalBits(mode.format);
    }
    modeWidth = desktopAtStart.width;
    modeHeight = desktopAtStart.height;
    modeBits = desktopAtStart.bitsPerPixel;
}

// The picture is unregistered first so the window layer stops referring to this object before its
// GL objects go.
GLDirectDraw::~GLDirectDraw() {
    UnregisterPresentedPicture(gameWindow);
    if (context) {
        CheckContextThread();
        // The context must be current to be deleted cleanly, and that current check is subject to
        // the thread check.
        if (!IsCurrent()) SDL_GL_MakeCurrent(Window(), context);
        SDL_GL_DeleteContext(context);
    }
    // Only a window this object created is destroyed; a game window set through
    // SetCooperativeLevel belongs to the caller.
    if (ownWindow) SDL_DestroyWindow(ownWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Makes the context current, creating it on first use; returns false when no context can be made
// current.
bool GLDirectDraw::MakeCurrent() {
    if (context) {
        CheckContextThread();
        if (!IsCurrent() && SDL_GL_MakeCurrent(Window(), context) != 0) return false;
        return true;
    }
    SetContextAttributes();
    // With no game window yet, a hidden 64x64 window of its own hosts the context so GL work can
    // start before SetCooperativeLevel.
    if (!window && !ownWindow) {
        ownWindow = SDL_CreateWindow("Brassmoth", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!ownWindow) return false;
    }
    context = SDL_GL_CreateContext(Window());
    if (!context) return false;
    // The creating thread and window title are recorded for CheckContextThread and its message.
    contextThread = std::this_thread::get_id();
    const char* title = SDL_GetWindowTitle(Window());
    contextName = title ? title : "";
    // Functions are loaded after the context exists because GL entry points can only be resolved
    // against one; on failure the context is deleted so the next call tries again.
    if (!GL::LoadFunctions()) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
        return false;
    }
    // GL_RGB565 renderbuffers come from this extension; without it 16-bit targets fall back to
    // GL_RGB8 in CreateSurface.
    rgb565 = SDL_GL_ExtensionSupported("GL_ARB_ES2_compatibility") == SDL_TRUE;
    // Clears errors left by setup so later TakeGLError calls report only their own operations.
    TakeGLError();
    return true;
}

Result GLDirectDraw::GetCaps(DriverCaps* driverCaps, DriverCaps* emulation) {
    if (driverCaps) {
        *driverCaps = DriverCaps{};
        // Only display 0 advertises windowed rendering.
        if (displayIndex == 0) driverCaps->caps2 = Caps2CanRenderWindowed;
    }
    if (emulation) *emulation = DriverCaps{};
    return Ok;
}

// Lists the sizes and depths SetDisplayMode accepts, in insertion order with duplicates dropped by
// a linear scan.
std::vector<SurfaceDesc> GLDirectDraw::Modes() const {
    struct Size {
        std::uint32_t w, h, bits;
    };
    std::vector<Size> sizes;
    auto add = [&](std::uint32_t w, std::uint32_t h, std::uint32_t bits) {
        for (const Size& s : sizes)
            if (s.w == w && s.h == h && s.bits == bits) return;
        sizes.push_back(Size{w, h, bits});
    };
    int count = SDL_GetNumDisplayModes(displayIndex);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(displayIndex, i, &m) != 0) continue;
        add(std::uint32_t(m.w), std::uint32_t(m.h), NominalBits(m.format));
        // Every SDL mode is offered at its own nominal depth and at 16 bits.
        add(std::uint32_t(m.w), std::uint32_t(m.h), 16);
    }
    // Fullscreen is emulated, so every size up to the desktop can be shown.
    static const std::uint32_t standard[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                           {1152, 864}, {1280, 960},  {1280, 1024},
                                           {1400, 1050}, {1600, 1200}};
    for (const auto& s : standard) {
        // Standard sizes larger than the desktop seen at construction are skipped; for example on
        // a 1280x1024 desktop the 1400x1050 and 1600x1200 entries are left out.
        if (s[0] > desktopAtStart.width || s[1] > desktopAtStart.height) continue;
        add(s[0], s[1], 16);
        add(s[0], s[1], 32);
    }
    std::vector<SurfaceDesc> modes;
    for (const Size& s : sizes) {
        SurfaceDesc d;
        d.flags = DescWidth | DescHeight | DescPixelFormat | DescPitch | DescRefreshRate;
        d.width = s.w;
        d.height = s.h;
        d.pixelFormat = s.bits == 16 ? MakeFormatR5G6B5() : MakeFormatX8R8G8B8();
        // For example 800x600 at 16 bits gives a pitch of 1600 bytes, and at 32 bits 3200.
        d.pitch = std::int32_t(s.w * s.bits / 8);
        d.refreshRate = 60;
        modes.push_back(d);
    }
    return modes;
}

Result GLDirectDraw::EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) {
    for (const SurfaceDesc& d : Modes())
        if (!callback(d)) break;
    return Ok;
}

// Binds the device to a game window and records the flags; passing NoWindow keeps the current
// window and updates only the flags.
Result GLDirectDraw::SetCooperativeLevel(WindowHandle handle, std::uint32_t flags) {
    SDL_Window* named = handle == NoWindow ? nullptr : GetSDLWindow(handle);
    // A handle that the window layer cannot map to an SDL window is rejected.
    if (handle != NoWindow && !named) return ErrorInvalidParams;
    if (named && named != window && context) return ErrorAlreadyInitialized;  // the context lives on one window
    if (named) {
        // Naming the window the context already lives on again is accepted; only a switch to a
        // different window after the context exists fails.
        window = named;
        gameWindow = handle;
    }
    cooperativeFlags = flags;
    return Ok;
}

SurfaceDesc GLDirectDraw::DisplayDesc() const {
    SurfaceDesc d;
    d.flags = DescWidth | DescHeight | DescPixelFormat | DescPitch | DescRefreshRate;
    d.width = modeWidth;
    d.height = modeHeight;
    d.pixelFormat = modeBits == 16 ? MakeFormatR5G6B5() : MakeFormatX8R8G8B8();
    d.pixelFormat.rgbBitCount = modeBits;
    // Bytes per pixel are rounded up, so 1024 wide at 32 bits gives 4096 and at 16 bits gives
    // 2048.
    d.pitch = std::int32_t(modeWidth * ((modeBits + 7) / 8));
    d.refreshRate = 60;
    return d;
}

Result GLDirectDraw::GetDisplayMode(SurfaceDesc* out) {
    if (!out) return ErrorInvalidParams;
    *out = DisplayDesc();
    return Ok;
}

// Only records the mode; nothing on the screen changes. Refresh rate and flags are ignored, and
// depths above 16 are matched as 32, so a request for 24 bits succeeds if a 32-bit entry of that
// size exists.
Result GLDirectDraw::SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint32_t, std::uint32_t) {
    std::uint32_t nominal = bits > 16 ? 32 : bits;
    for (const SurfaceDesc& d : Modes()) {
        if (d.width == width && d.height == height && d.pixelFormat.rgbBitCount == nominal) {
            modeWidth = width;
            modeHeight = height;
            modeBits = nominal;
            return Ok;
        }
    }
    return ErrorUnsupportedMode;
}

// Completes the request against the current emulated mode, then picks the surface kind from its
// caps in a fixed order: textures, then system memory, then depth, primary, and render targets.
Result GLDirectDraw::CreateSurface(const SurfaceDesc& request, Surface** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    SurfaceDesc desc = request;
    // Fills in whatever the request left out, using the current emulated mode's format and size.
    Result r = CompleteSurfaceDesc(desc, DisplayDesc().pixelFormat, modeWidth, modeHeight);
    if (Failed(r)) return r;
    const std::uint32_t caps = desc.caps.caps;

    // Staging surfaces are textures too; only those bound for drawing ever
    // reach GL.
    if (caps & CapsTexture) {
        *out = MakeGLTextureChain(this, desc);
        return Ok;
    }
    // A depth buffer is a renderbuffer whatever memory it asks for.
    if ((caps & CapsSystemMemory) && !(caps & CapsZBuffer)) {
        *out = MemorySurface::MakeChain<GLMemorySurface>(this, desc);
        return Ok;
    }
    // Every kind below creates GL objects, so the context must exist and be current from here on.
    if (!MakeCurrent()) return ErrorGeneric;
    const GL::Functions& gl = GL::Get();

    if (caps & CapsZBuffer) {
        // The format follows the request: any stencil gives depth 24 with stencil 8, more than 16
        // depth bits gives depth 24, else depth 16. For example a 32-bit depth request without
        // stencil gets GL_DEPTH_COMPONENT24, which CanDrawInWindow counts as 24 bits.
        GLenum format = GL_DEPTH_COMPONENT16;
        if (desc.pixelFormat.stencilBitDepth > 0)
            format = GL_DEPTH24_STENCIL8;
        else if (desc.pixelFormat.zBitDepth > 16)
            format = GL_DEPTH_COMPONENT24;
        GLuint renderbuffer = 0;
        gl.GenRenderbuffers(1, &renderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(desc.width), GLsizei(desc.height));
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        if (Result e = TakeGLError(); Failed(e)) {
            gl.DeleteRenderbuffers(1, &renderbuffer);
            return e;
        }
        *out = new GLDepthSurface(this, desc, renderbuffer);
        return Ok;
    }

    // Creates a colour renderbuffer and a framebuffer object around it; the new framebuffer stays
    // bound on success.
    auto makeTarget = [&](const SurfaceDesc& targetDesc, GLRenderTarget** target) -> Result {
        GLenum format = GL_RGB8;
        if (targetDesc.pixelFormat.rgbBitCount == 16 && rgb565) format = GL_RGB565;
        GLuint colour = 0, framebuffer = 0;
        gl.GenRenderbuffers(1, &colour);
        gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
        gl.RenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(targetDesc.width), GLsizei(targetDesc.height));
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        Result e = TakeGLError();
        // A GL error takes precedence; an incomplete framebuffer without an error is still a
        // failure.
        if (Succeeded(e) && status != GL_FRAMEBUFFER_COMPLETE) e = ErrorGeneric;
        if (Failed(e)) {
            // On failure the default framebuffer is bound again before both objects are deleted.
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.DeleteFramebuffers(1, &framebuffer);
            gl.DeleteRenderbuffers(1, &colour);
            return e;
        }
        *target = new GLRenderTarget(this, targetDesc, framebuffer, colour, format == GL_RGB8);
        return Ok;
    };

    // The primary surface itself has no GL storage; only its back buffer, made when the request
    // asks for flipping with at least one back buffer, is a render target.
    if (caps & CapsPrimarySurface) {
        GLRenderTarget* back = nullptr;
        if ((caps & CapsFlip) && desc.backBufferCount > 0) {
            SurfaceDesc backDesc = desc;
            // The back buffer keeps the request's other caps but is marked a back buffer instead
            // of a flippable primary.
            backDesc.caps.caps = (caps & ~(CapsPrimarySurface | CapsFlip)) | CapsBackBuffer;
            if (Result e = makeTarget(backDesc, &back); Failed(e)) return e;
        }
        *out = new GLPrimarySurface(this, desc, back);
        return Ok;
    }
    if (caps & (Caps3DDevice | CapsOffscreenPlain)) {
        GLRenderTarget* target = nullptr;
        if (Result e = makeTarget(desc, &target); Failed(e)) return e;
        *out = target;
        return Ok;
    }
    // Caps that match none of the kinds above are rejected.
    return ErrorInvalidParams;
}

// The flags are ignored; clipping is kept in memory.
Result GLDirectDraw::CreateClipper(std::uint32_t, Clipper** out) {
    if (!out) return ErrorInvalidParams;
    *out = new MemoryClipper;
    return Ok;
}

Result GLDirectDraw::WaitForVerticalBlank(std::uint32_t) {
    // Only arms a flag that makes the next Present wait for vertical blank once.
    waitForBlank = true;
    return Ok;
}

Result GLDirectDraw::RestoreAllSurfaces() {
    // GL objects survive everything X11 does to the window.
    return driver.TakeRestoreResult();
}

Result GLDirectDraw::TestCooperativeLevel() {
    // An injected failure from the test hooks is returned first.
    if (Result injected = driver.TakeCooperativeResult(); Failed(injected)) return injected;
    SDL_Window* w = Window();
    // A fullscreen game window that is minimized or hidden has lost exclusive mode; the object's
    // own hidden window is excluded because it is always hidden.
    if (Fullscreen() && w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) && w != ownWindow)
        return ErrorNoExclusiveMode;
    if (!Fullscreen()) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(displayIndex, &mode) == 0) {
            DisplaySettings now{std::uint32_t(mode.w), std::uint32_t(mode.h), NominalBits(mode.format)};
            if (now.width != desktopAtStart.width || now.height != desktopAtStart.height ||
                now.bitsPerPixel != desktopAtStart.bitsPerPixel) {
                // The new desktop is stored before returning, so a desktop change is reported as
                // ErrorWrongMode once and the next call returns Ok.
                desktopAtStart = now;
                return ErrorWrongMode;
            }
        }
    }
    return Ok;
}

Result GLDirectDraw::QueryDirect3D(Direct3D** out) {
    if (!out) return ErrorInvalidParams;
    *out = new GLDirect3D(this);
    return Ok;
}

// Queues a texture name for deletion by a later DeletePendingObjects, for callers that cannot make
// the context current themselves.
void GLDirectDraw::DeleteTextureLater(GLuint name) {
    std::lock_guard<std::mutex> guard(pendingMutex);
    pendingTextures.push_back(name);
}

void GLDirectDraw::DeleteBufferLater(GLuint name) {
    std::lock_guard<std::mutex> guard(pendingMutex);
    pendingBuffers.push_back(name);
}

// Deletes queued names only while the context is current on this thread; otherwise they stay
// queued for a later call.
void GLDirectDraw::DeletePendingObjects() {
    std::lock_guard<std::mutex> guard(pendingMutex);
    if ((pendingTextures.empty() && pendingBuffers.empty()) || !IsCurrent()) return;
    if (!pendingTextures.empty()) glDeleteTextures(GLsizei(pendingTextures.size()), pendingTextures.data());
    pendingTextures.clear();
    // Buffers go through DeleteBuffer so the cached bindings are cleared as well.
    for (GLuint name : pendingBuffers) DeleteBuffer(name);
    pendingBuffers.clear();
}

// Skips the GL call when the cached binding already matches, which holds only while every buffer
// bind goes through here; any target other than GL_ARRAY_BUFFER uses the element slot.
void GLDirectDraw::BindBuffer(GLenum target, GLuint name) {
    GLuint& bound = target == GL_ARRAY_BUFFER ? arrayBuffer : elementBuffer;
    if (bound == name) return;
    GL::Get().BindBuffer(target, name);
    bound = name;
}

void GLDirectDraw::DeleteBuffer(GLuint name) {
    // GL unbinds a deleted buffer from the context's targets.
    GL::Get().DeleteBuffers(1, &name);
    // Clearing the cache matters because GL may hand the same name out again, and a stale cache
    // would skip binding the new buffer.
    if (arrayBuffer == name) arrayBuffer = 0;
    if (elementBuffer == name) elementBuffer = 0;
}

// Deletes at once when the owner's context is current and otherwise defers deletion, then drops
// its reference to the owner.
GLDeviceBuffer::~GLDeviceBuffer() {
    if (name != 0) {
        if (owner->IsCurrent())
            owner->DeleteBuffer(name);
        else
            owner->DeleteBufferLater(name);
    }
    owner->Release();
}

// Replaces the buffer's whole contents; the GL name is generated once and reused by later uploads.
Result GLDeviceBuffer::Upload(const void* data, std::uint32_t bytes) {
    if (!data || bytes == 0) return ErrorInvalidParams;
    if (!owner->MakeCurrent()) return ErrorGeneric;
    // Discards earlier errors so the result below reflects only this upload.
    TakeGLError();
    if (name == 0) GL::Get().GenBuffers(1, &name);
    owner->BindBuffer(GL_ARRAY_BUFFER, name);
    GL::Get().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    Result r = TakeGLError();
    // A failed upload leaves the recorded size at 0, and only successful uploads are counted by
    // the driver.
    size = Succeeded(r) ? bytes : 0;
    if (Succeeded(r)) owner->Driver().CountUpload();
    return r;
}

// Decides whether a frame can be drawn straight into the window's default framebuffer instead of
// the target's framebuffer object.
bool GLDirectDraw::CanDrawInWindow(const GLRenderTarget& target) {
    if (keepFrames || gameWindow == NoWindow || !window || !context) return false;
    // Only the target presented last qualifies, so a target's first frame is always drawn
    // offscreen, and only RGB8 targets match the window's format.
    if (target.Serial() != lastPresented || !target.IsRgb8()) return false;
    // A negative value means the window's depth and stencil sizes have not been read yet; they are
    // read once and cached.
    if (windowDepthBits < 0) {
        windowDepthBits = windowStencilBits = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &windowDepthBits);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &windowStencilBits);
    }
    if (GLDepthSurface* depth = target.Depth()) {
        // The bits of the renderbuffer CreateSurface made for it.
        const PixelFormat& format = depth->Desc().pixelFormat;
        // Mirrors the format CreateSurface chose: stencil or more than 16 bits means a 24-bit
        // renderbuffer. For example 16-bit depth with no stencil needs a window depth of at least
        // 16.
        const int depthBits = format.stencilBitDepth > 0 || format.zBitDepth > 16 ? 24 : 16;
        if (windowDepthBits < depthBits || windowStencilBits < int(format.stencilBitDepth)) return false;
    }
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // The window must match the target's size exactly, since drawing there cannot be scaled.
    if (std::uint32_t(std::max(drawableWidth, 0)) != target.Desc().width ||
        std::uint32_t(std::max(drawableHeight, 0)) != target.Desc().height)
        return false;
    Platform::Rect picture;
    // A picture rectangle that does not cover the whole drawable means a letterbox, which needs
    // the blit path.
    if (GetPictureRect(gameWindow, picture) &&
        (picture.left != 0 || picture.top != 0 || picture.right != drawableWidth || picture.bottom != drawableHeight))
        return false;
    return true;
}

// Shows the target on the window and swaps, and returns the error state from before the swap.
Result GLDirectDraw::Present(GLRenderTarget& target, bool vsync) {
    if (Result injected = driver.TakePresentResult(); Failed(injected)) return injected;
    if (!MakeCurrent()) return ErrorGeneric;
    const GL::Functions& gl = GL::Get();
    const std::uint32_t width = target.Desc().width, height = target.Desc().height;
    const GLuint framebuffer = target.Framebuffer();
    // The layer never turns the scissor test on or masks colour writes
    // outside a clear, so a blit needs no state of its own.
    Result result = Ok;
    const bool inWindow = target.InWindow();
    bool copiedBack = false;
    // When the frame was drawn in the window but keepFrames is set, it is blitted into the
    // framebuffer object before the swap, and the target then returns to offscreen drawing.
    if (inWindow && keepFrames) {
        // Drawn into the window, but its picture must stay readable: keep a
        // copy in the framebuffer object before the swap takes it.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        gl.BlitFramebuffer(0, 0, GLint(width), GLint(height), 0, 0, GLint(width), GLint(height), GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
        copiedBack = true;
    } else if (!inWindow) {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(Window(), &drawableWidth, &drawableHeight);
        Rect r = ComputePresentRect(std::uint32_t(std::max(drawableWidth, 0)), std::uint32_t(std::max(drawableHeight, 0)),
                                    width, height);
        Platform::Rect picture;
        if (gameWindow != NoWindow && GetPictureRect(gameWindow, picture)) {
            // The window layer maps the cursor through the same rectangle.
            r.left = picture.left;
            r.top = picture.top;
            r.right = picture.right;
            r.bottom = picture.bottom;
        }
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Only a letterboxed picture leaves borders to blacken.
        if (r.left > 0 || r.top > 0 || r.right < drawableWidth || r.bottom < drawableHeight) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The rectangle counts from the top; GL's window origin is bottom-left.
        GLint x0 = r.left, x1 = r.right;
        // For example a 600-pixel drawable with a picture from top 50 to bottom 500 gives y0 = 100
        // and y1 = 550.
        GLint y0 = drawableHeight - r.bottom, y1 = drawableHeight - r.top;
        // A 1:1 copy uses nearest sampling, and any scaling uses linear filtering.
        bool sameSize = std::uint32_t(r.right - r.left) == width && std::uint32_t(r.bottom - r.top) == height;
        gl.BlitFramebuffer(0, 0, GLint(width), GLint(height), x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                           sameSize ? GL_NEAREST : GL_LINEAR);
    }
    result = TakeGLError();
    // vsync or an armed WaitForVerticalBlank gives an interval of 1 for this swap only; the
    // interval is cached so SDL is called only when it changes.
    int interval = (vsync || waitForBlank) ? 1 : 0;
    waitForBlank = false;
    if (interval != swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval = interval;
    }
    SDL_GL_SwapWindow(Window());
    // Counts as in-window only when the swap itself showed the frame and no copy was taken.
    const bool presentedInWindow = inWindow && !copiedBack;
    driver.CountPresent(presentedInWindow);
    std::uint32_t sentinel = 0;
    if (presentedInWindow && driver.SentinelAfterSwap(sentinel)) {
        // The window's back buffer is undefined after a swap; the test
        // build's GL keeps it, so it is overwritten to show what relies on it.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(float((sentinel >> 16) & 0xFF) / 255.0f, float((sentinel >> 8) & 0xFF) / 255.0f,
                     float(sentinel & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The target then chooses again at its next BindForDrawing; lastPresented lets CanDrawInWindow
    // accept it next frame.
    target.FramePresented(copiedBack);
    lastPresented = target.Serial();
    // The target's drawing framebuffer is bound again so drawing after Present needs no rebind.
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.DrawFramebuffer());
    if (Succeeded(result))
        RegisterPresentedPicture(*this, gameWindow, presentedInWindow ? 0 : framebuffer, width, height);
    return result;
}

// ---- Surfaces ----------------------------------------------------------------

GLDepthSurface::~GLDepthSurface() {
    // The renderbuffer is deleted only if the context can be made current; otherwise it is left to
    // the context.
    if (owner->MakeCurrent()) GL::Get().DeleteRenderbuffers(1, &renderbuffer);
}

GLRenderTarget::GLRenderTarget(GLDirectDraw* owner, const SurfaceDesc& desc, GLuint framebuffer, GLuint colour,
                               bool rgb8)
    : GLObjectSurface(owner, desc), framebuffer(framebuffer), colour(colour), rgb8(rgb8) {
    static std::uint64_t serials = 0;
    // Serials come from one process-wide counter starting at 1, so each target is distinguishable
    // in lastPresented.
    serial = ++serials;
}

void GLRenderTarget::BindForDrawing() {
    // The in-window decision is made once per frame, at the first bind after a present, and holds
    // until FramePresented resets it.
    if (!chosen) {
        inWindow = owner->CanDrawInWindow(*this);
        chosen = true;
    }
    GL::Get().BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
}

void GLRenderTarget::FramePresented(bool copiedBack) {
    if (copiedBack) inWindow = false;
    chosen = false;
}

// The depth surface is released first; the framebuffer is unbound before both GL objects are
// deleted.
GLRenderTarget::~GLRenderTarget() {
    if (depth) depth->Release();
    if (owner->MakeCurrent()) {
        const GL::Functions& gl = GL::Get();
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer);
        gl.DeleteRenderbuffers(1, &colour);
    }
}

// Attaches a depth surface from the same owner with the same size; the target then holds a
// reference to it until destroyed.
Result GLRenderTarget::AddAttachedSurface(Surface* attached) {
    auto* z = dynamic_cast<GLDepthSurface*>(attached);
    if (!z || z->Owner() != owner) return ErrorInvalidParams;
    if (z->Desc().width != desc.width || z->Desc().height != desc.height) return ErrorInvalidParams;
    if (depth) return DirectDrawCode(10);  // already attached
    if (!owner->MakeCurrent()) return ErrorGeneric;
    const GL::Functions& gl = GL::Get();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, z->Renderbuffer());
    // A depth-stencil renderbuffer is attached at both points.
    if (z->HasStencil())
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, z->Renderbuffer());
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    Result r = TakeGLError();
    if (Succeeded(r) && status != GL_FRAMEBUFFER_COMPLETE) r = ErrorGeneric;
    if (Failed(r)) {
        // On failure both attachment points are cleared so the framebuffer is left as it was.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        return r;
    }
    z->AddRef();
    depth = z;
    return Ok;
}

Result GLRenderTarget::Blt(const Rect*, Surface* source, const Rect*, std::uint32_t) {
    // A render target is drawn to, never blitted onto.
    (void)source;
    return ErrorNotImplemented;
}

// Reads the drawn frame back into a memory surface of the same size with an RGB format, converting
// pixels when the formats differ.
Result GLRenderTarget::ReadInto(MemorySurface& target) {
    const SurfaceDesc& t = target.Desc();
    if (t.width != desc.width || t.height != desc.height || !(t.pixelFormat.flags & PixelRGB)) return ErrorInvalidParams;
    if (!owner->MakeCurrent()) return ErrorGeneric;
    const GL::Functions& gl = GL::Get();
    std::vector<std::uint8_t> rows(size_t(desc.width) * desc.height * 4);
    // The frame's pixels are where it was drawn.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, DrawFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // BGRA with the reversed 8-8-8-8 type packs each pixel as one 32-bit A8R8G8B8 value in host
    // order, which is what the memcpy into p below expects.
    glReadPixels(0, 0, GLsizei(desc.width), GLsizei(desc.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
    if (Result r = TakeGLError(); Failed(r)) return r;
    const PixelFormat argb = MakeFormatA8R8G8B8();
    // When the target's 32-bit masks match A8R8G8B8, rows are copied whole without conversion.
    const bool same = t.pixelFormat.rgbBitCount == 32 && t.pixelFormat.redMask == argb.redMask &&
                      t.pixelFormat.greenMask == argb.greenMask && t.pixelFormat.blueMask == argb.blueMask;
    const std::uint32_t bytes = target.BytesPerPixel();
    // The target's pixels are written under its lock.
    std::lock_guard<std::mutex> guard(target.PixelLock());
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // GL's row 0 is the bottom one; surface rows are top-down.
        const std::uint8_t* in = rows.data() + size_t(desc.height - 1 - y) * desc.width * 4;
        std::uint8_t* out = target.Pixels() + size_t(y) * target.Pitch();
        if (same) {
            std::memcpy(out, in, size_t(desc.width) * 4);
            continue;
        }
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, in + size_t(x) * 4, 4);
            std::uint32_t q = ConvertPixel(p, argb, t.pixelFormat);
            std::memcpy(out + size_t(x) * bytes, &q, bytes);
        }
    }
    return Ok;
}

GLPrimarySurface::~GLPrimarySurface() {
    if (backBuffer) backBuffer->Release();
}

// Copying a render target onto the primary presents it without waiting for vertical blank; the
// rectangles and flags are ignored.
Result GLPrimarySurface::Blt(const Rect*, Surface* source, const Rect*, std::uint32_t) {
    auto* back = dynamic_cast<GLRenderTarget*>(source);
    if (!back || back->Owner() != owner) return ErrorInvalidParams;
    return owner->Present(*back, false);
}

Result GLPrimarySurface::Flip(Surface*, std::uint32_t flags) {
    if (!backBuffer) return DirectDrawCode(582);  // not flippable
    // Flip waits for vertical blank unless FlipNoVSync is set.
    return owner->Present(*backBuffer, (flags & FlipNoVSync) == 0);
}

Result GLPrimarySurface::GetAttachedSurface(const SurfaceCaps& caps, Surface** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    // Only a back-buffer request is answered, and the caller receives an added reference.
    if (!(caps.caps & CapsBackBuffer) || !backBuffer) return ErrorNotFound;
    backBuffer->AddRef();
    *out = backBuffer;
    return Ok;
}

// A render target source is read back whole, so rectangles are rejected; any other source takes
// the memory surface's blit.
Result GLMemorySurface::Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) {
    if (auto* back = dynamic_cast<GLRenderTarget*>(source)) {
        if (destination || sourceRect) return ErrorInvalidParams;
        return back->ReadInto(*this);
    }
    return MemorySurface::Blt(destination, source, sourceRect, flags);
}

// ---- Direct3D --------------------------------------------------------------

std::vector<PixelFormat> GLTextureFormats() {
    return {MakeFormatA8R8G8B8(), MakeFormatX8R8G8B8(), MakeFormatR5G6B5(),
            MakeFormatX1R5G5B5(), MakeFormatA1R5G5B5(), MakeFormatA4R4G4B4()};
}

// Both devices share the probed limits; hardware and software differ only in name, capability
// flags and GUID.
DeviceInfo7 GLDeviceInfo(const DeviceDesc& probed, bool hardware) {
    DeviceInfo7 info;
    info.desc = probed;
    info.desc.renderBitDepths = Depth16 | Depth24 | Depth32;
    info.desc.zBufferBitDepths = Depth16 | Depth24 | Depth32;
    if (hardware) {
        info.name = "GL T&L HAL";
        info.description = "OpenGL hardware transform and lighting";
        info.desc.deviceCaps = DeviceHardwareRasterization;
        info.desc.deviceGuid = TnLHalDeviceGuid;
    } else {
        info.name = "GL software";
        info.description = "OpenGL software rasterization";
        info.desc.deviceCaps = 0;
        info.desc.deviceGuid = RgbDeviceGuid;
    }
    return info;
}

// The hardware device is listed first, and the software device only if the callback asked to go
// on.
Result GLDirect3D::EnumDevices(const std::function<bool(const DeviceInfo7&)>& callback) {
    const DeviceDesc& probed = owner->Driver().ProbedCaps();
    if (!callback(GLDeviceInfo(probed, true))) return Ok;
    callback(GLDeviceInfo(probed, false));
    return Ok;
}

Result GLDirect3D::EnumZBufferFormats(const Guid& device, const FormatCallback& callback) {
    if (device != TnLHalDeviceGuid && device != RgbDeviceGuid) return ErrorInvalidParams;
    // The same three depth formats are offered for either device.
    for (const PixelFormat& f : {MakeDepthFormat(16, 0), MakeDepthFormat(32, 0), MakeDepthFormat(32, 8)})
        if (!callback(f)) break;
    return Ok;
}

// Creates the single device this object allows on one of its own render targets.
Result GLDirect3D::CreateDevice(const Guid& guid, Surface* target, Device** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    if (guid != TnLHalDeviceGuid && guid != RgbDeviceGuid) return ErrorInvalidParams;
    // The test hook fails creation before any of the target checks run.
    if (owner->Driver().CreateDeviceFails(guid)) return ErrorGeneric;
    auto* renderTarget = dynamic_cast<GLRenderTarget*>(target);
    if (!renderTarget || renderTarget->Owner() != owner) return ErrorInvalidParams;
    if (owner->device) return ErrorAlreadyInitialized;
    if (!owner->MakeCurrent()) return ErrorGeneric;
    DeviceInfo7 info = GLDeviceInfo(owner->Driver().ProbedCaps(), guid == TnLHalDeviceGuid);
    *out = MakeGLDevice(owner, info.desc, renderTarget);
    return *out ? Ok : ErrorGeneric;
}

// Waits for queued GL work only when some context is current, since glFinish needs one.
void FinishDrawing() {
    if (SDL_GL_GetCurrentContext() != nullptr) {
        glFinish();
    }
}

}  // namespace D3D7
}  // namespace Platform
