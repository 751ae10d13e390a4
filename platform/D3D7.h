#pragma once

// Our own small "Direct3D 7" layer: the DirectDraw 7 and Direct3D 7 calls the
// render system, its textures, cameras and lights make, with the results
// their steps rely on, in our own names and types.
//
// Contract:
// - Objects are reference counted. Every factory hands out one reference,
//   every Get... that returns an object adds one; Release returns the count
//   left. A surface holds a reference on the DirectDraw object that made it,
//   so a leaked surface keeps DirectDraw alive and its Release reports it.
// - Every call returns a Result in the DirectDraw numbering: 0 (or any
//   non-negative value) is success; failures are 0x88760000 + n for the
//   DirectDraw codes and the five general codes below.
// - Two backends implement it: the GL one (an SDL2 window with an OpenGL 2.1
//   compatibility context, the default) and a recording one for tests, which
//   logs every call as text and answers from a script (D3D7_Recording.h).
//   `InstallDriver` picks the backend for every DirectDraw made afterwards.
// - Matrices are in the device's row-vector layout (translation in elements
//   12 to 14), 16 floats in memory order. Colours packed in a u32 are ARGB.
//   Surface rows are top-down in memory: row 0 is the first row of a Lock
//   and, for textures, the row at v = 0.
// - Threads: factories, surface locks and blits between system-memory and
//   texture surfaces may run on a loading thread; everything that draws or
//   presents runs on the thread that made the device. The GL backend checks
//   the last rule at its one way into GL when the thread check is built in
//   (MOSSGARDEN_GL_THREAD_CHECK, on in the test build): a call on another
//   thread writes a line naming the context to the fault log and to
//   standard error, then aborts the process.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Window.h"

namespace Platform {
namespace D3D7 {

using Result = std::int32_t;

constexpr Result DirectDrawCode(std::uint32_t n) { return static_cast<Result>(0x88760000u + n); }

constexpr Result Ok = 0;
constexpr Result ErrorNotImplemented = static_cast<Result>(0x80004001u);
constexpr Result ErrorGeneric = static_cast<Result>(0x80004005u);
constexpr Result ErrorInvalidParams = static_cast<Result>(0x80070057u);
constexpr Result ErrorOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result ErrorNotInitialized = static_cast<Result>(0x800401F0u);
constexpr Result ErrorAlreadyInitialized = DirectDrawCode(5);
constexpr Result ErrorInvalidObject = DirectDrawCode(130);
constexpr Result ErrorNoExclusiveMode = DirectDrawCode(225);
constexpr Result ErrorNotFound = DirectDrawCode(255);
constexpr Result ErrorNotLocked = DirectDrawCode(584);
constexpr Result ErrorSurfaceBusy = DirectDrawCode(430);
constexpr Result ErrorSurfaceLost = DirectDrawCode(450);
constexpr Result ErrorWasStillDrawing = DirectDrawCode(540);
constexpr Result ErrorWrongMode = DirectDrawCode(587);
constexpr Result ErrorUnsupportedMode = DirectDrawCode(590);
// Direct3D's own codes (700 and above).
constexpr Result ErrorNotInScene = DirectDrawCode(731);
constexpr Result ErrorInScene = DirectDrawCode(730);
constexpr Result ErrorInvalidVertexFormat = DirectDrawCode(2070);

inline bool Succeeded(Result r) { return r >= 0; }
inline bool Failed(Result r) { return r < 0; }

struct Guid {
    std::uint8_t bytes[16] = {};
    bool operator==(const Guid& o) const;
    bool operator!=(const Guid& o) const { return !(*this == o); }
};

// Device kinds the drivers offer. The GL driver offers the T&L HAL (hardware)
// and the RGB (software) device, both on the same GL implementation.
extern const Guid TnLHalDeviceGuid;
extern const Guid HalDeviceGuid;
extern const Guid RgbDeviceGuid;
extern const Guid RefDeviceGuid;

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The game window of the window layer (platform/Window.h). NoWindow makes the
// GL backend draw on a hidden window of its own (tests).
using WindowHandle = Platform::WindowHandle;

// ---- Pixel formats and surface descriptions -------------------------------

enum PixelFormatFlags : std::uint32_t {
    PixelAlpha = 0x1,  // the format has an alpha channel
    PixelFourCC = 0x4,
    PixelRGB = 0x40,
    PixelZBuffer = 0x400,
    PixelStencil = 0x4000,
    PixelLuminance = 0x20000,
    PixelBumpLuminance = 0x40000,
    PixelBumpDuDv = 0x80000,
};

struct PixelFormat {
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t rgbBitCount = 0;  // bits per pixel of an RGB format
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::uint32_t zBitDepth = 0;  // depth formats: total bits, stencil included
    std::uint32_t stencilBitDepth = 0;
    std::uint32_t zBitMask = 0, stencilBitMask = 0;
};

PixelFormat MakeFormatA8R8G8B8();
PixelFormat MakeFormatX8R8G8B8();
PixelFormat MakeFormatR5G6B5();
PixelFormat MakeFormatX1R5G5B5();
PixelFormat MakeFormatA1R5G5B5();
PixelFormat MakeFormatA4R4G4B4();
PixelFormat MakeDepthFormat(std::uint32_t zBits, std::uint32_t stencilBits);

enum SurfaceCapsFlags : std::uint32_t {
    CapsBackBuffer = 0x4,
    CapsComplex = 0x8,
    CapsFlip = 0x10,
    CapsOffscreenPlain = 0x40,
    CapsPrimarySurface = 0x200,
    CapsSystemMemory = 0x800,
    CapsTexture = 0x1000,
    Caps3DDevice = 0x2000,
    CapsVideoMemory = 0x4000,
    CapsZBuffer = 0x20000,
    CapsMipMap = 0x400000,
};
enum SurfaceCaps2Flags : std::uint32_t {
    Caps2TextureManage = 0x10,
};

struct SurfaceCaps {
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
};

enum SurfaceDescFlags : std::uint32_t {
    DescCaps = 0x1,
    DescHeight = 0x2,
    DescWidth = 0x4,
    DescPitch = 0x8,
    DescBackBufferCount = 0x20,
    DescSurface = 0x800,
    DescPixelFormat = 0x1000,
    DescMipMapCount = 0x20000,
    DescRefreshRate = 0x40000,
    DescTextureStage = 0x100000,
};

struct SurfaceDesc {
    std::uint32_t flags = 0;
    std::uint32_t width = 0, height = 0;
    std::int32_t pitch = 0;  // bytes from one row to the next (Lock and system memory)
    std::uint32_t backBufferCount = 0;
    std::uint32_t mipMapCount = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t textureStage = 0;
    void* surface = nullptr;  // Lock: the first byte of the locked rectangle
    PixelFormat pixelFormat;
    SurfaceCaps caps;
};

// ---- Objects -------------------------------------------------------------

class Object {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~Object() = default;
};

class Clipper : public Object {
public:
    virtual Result SetWindow(WindowHandle window) = 0;
};

enum LockFlags : std::uint32_t {
    LockWait = 0x1,
    LockReadOnly = 0x10,
};
enum BltFlags : std::uint32_t {
    BltWait = 0x1000000,
};
enum FlipFlags : std::uint32_t {
    FlipWait = 0x1,
    FlipNoVSync = 0x8,
};

class Surface : public Object {
public:
    virtual Result GetSurfaceDesc(SurfaceDesc* out) = 0;
    // rect null = the whole surface. Rows in `out->surface` are top-down,
    // `out->pitch` bytes apart.
    virtual Result Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t flags) = 0;
    virtual Result Unlock(const Rect* rect) = 0;
    // Copies the whole source onto this surface (rectangles null = whole
    // surfaces; other rectangles are accepted only where a backend says so):
    // system memory -> texture level (same size and format), back buffer ->
    // system memory (the capture, converted to the target's format), back
    // buffer -> primary (windowed presentation).
    virtual Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) = 0;
    // Presents the flipping chain (fullscreen presentation).
    virtual Result Flip(Surface* target, std::uint32_t flags) = 0;
    // The back buffer of a flipping chain (CapsBackBuffer) or the next mip
    // level of a texture (CapsMipMap); ErrorNotFound past the last level.
    virtual Result GetAttachedSurface(const SurfaceCaps& caps, Surface** out) = 0;
    // Attaches a depth buffer to a render target.
    virtual Result AddAttachedSurface(Surface* attached) = 0;
    virtual Result SetClipper(Clipper* clipper) = 0;
};

// ---- Device ----------------------------------------------------------------

enum class TransformState : std::uint32_t {
    World = 1,
    View = 2,
    Projection = 3,
    Texture0 = 16,  // Texture0 + stage
};

enum class RenderState : std::uint32_t {
    ZEnable = 7,
    ZWriteEnable = 14,
    SourceBlend = 19,
    DestinationBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaBlendEnable = 27,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    Lighting = 137,
    Ambient = 139,
    ColorVertex = 141,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    AmbientMaterialSource = 147,
};

enum class TextureStageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
    MaxAnisotropy = 21,
    TextureTransformFlags = 24,
};

// Values of the states above.
enum Blend : std::uint32_t {
    BlendZero = 1,
    BlendOne = 2,
    BlendSourceColor = 3,
    BlendInvSourceColor = 4,
    BlendSourceAlpha = 5,
    BlendInvSourceAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColor = 9,
    BlendInvDestColor = 10,
    BlendSourceAlphaSat = 11,
};
enum Cull : std::uint32_t { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };
enum Compare : std::uint32_t {
    CompareNever = 1,
    CompareLess = 2,
    CompareEqual = 3,
    CompareLessEqual = 4,
    CompareGreater = 5,
    CompareNotEqual = 6,
    CompareGreaterEqual = 7,
    CompareAlways = 8,
};
enum StencilOp : std::uint32_t {
    StencilKeep = 1,
    StencilZero = 2,
    StencilReplace = 3,
    StencilIncrSat = 4,
    StencilDecrSat = 5,
    StencilInvert = 6,
    StencilIncr = 7,
    StencilDecr = 8,
};
enum MaterialSource : std::uint32_t { MaterialFromMaterial = 0, MaterialFromColor1 = 1, MaterialFromColor2 = 2 };
enum TextureOp : std::uint32_t { OpDisable = 1, OpSelectArg1 = 2, OpSelectArg2 = 3, OpModulate = 4 };
enum TextureArg : std::uint32_t { ArgDiffuse = 0, ArgCurrent = 1, ArgTexture = 2 };
enum TextureAddress : std::uint32_t { AddressWrap = 1, AddressMirror = 2, AddressClamp = 3 };
enum MagFilter : std::uint32_t { MagPoint = 1, MagLinear = 2, MagAnisotropic = 5 };
enum MinFilter : std::uint32_t { MinPoint = 1, MinLinear = 2, MinAnisotropic = 3 };
enum MipFilter : std::uint32_t { MipNone = 1, MipPoint = 2, MipLinear = 3 };
enum TextureTransform : std::uint32_t { TextureTransformDisable = 0, TextureTransformCount2 = 2 };

enum ClearFlags : std::uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum class Primitive : std::uint32_t { TriangleList = 4, TriangleStrip = 5 };

// The two vertex formats the engine draws: position, normal, one set of
// texture coordinates, and for the second a packed ARGB colour after the
// normal (32 and 36 bytes).
constexpr std::uint32_t FvfVertex = 0x112;
constexpr std::uint32_t FvfColorVertex = 0x152;

struct Matrix16 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Color4 {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vector3f {
    float x = 0, y = 0, z = 0;
};

struct Material7 {
    Color4 diffuse, ambient, specular, emissive;
    float power = 0;
};

enum class LightType : std::uint32_t { None = 0, Point = 1, Spot = 2, Directional = 3 };

struct Light7 {
    LightType type = LightType::None;
    Color4 diffuse, specular, ambient;
    Vector3f position;
    Vector3f direction;  // where the light travels
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;  // spot inner and outer cone angles, radians
};

struct Viewport7 {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

enum DeviceCapsFlags : std::uint32_t {
    DeviceHardwareRasterization = 0x80000,
};
enum RasterCapsFlags : std::uint32_t {
    RasterZBufferlessHsr = 0x8000,
};
enum BitDepthFlags : std::uint32_t {
    Depth32 = 0x100,
    Depth24 = 0x200,
    Depth16 = 0x400,
};

struct DeviceDesc {
    std::uint32_t deviceCaps = 0;  // DeviceCapsFlags
    std::uint32_t triangleRasterCaps = 0;  // RasterCapsFlags
    std::uint32_t renderBitDepths = 0;  // BitDepthFlags
    std::uint32_t zBufferBitDepths = 0;
    std::uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    std::uint32_t maxAnisotropy = 1;
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t maxActiveLights = 0;
    Guid deviceGuid;
};

using FormatCallback = std::function<bool(const PixelFormat&)>;  // false stops the walk

// A block of vertices or indices the device keeps on its side, so that a
// draw does not hand it over from client memory again. Upload replaces the
// whole contents; DrawIndexedPrimitiveVB draws from it. Upload runs on the
// device's thread; Release may come from any thread (a backend then frees
// its object at the device's next draw). A buffer holds a reference on the
// DirectDraw object of the device that made it: release every buffer before
// that object, as a device reset does.
class DeviceBuffer : public Object {
public:
    virtual Result Upload(const void* data, std::uint32_t bytes) = 0;
};

// Where a draw reads one block from: the client memory always (the indices
// are checked against it), and when `buffer` is set, the device reads the
// same bytes from that buffer instead.
struct DrawSource {
    const void* memory = nullptr;
    DeviceBuffer* buffer = nullptr;
};

class Device : public Object {
public:
    virtual Result GetCaps(DeviceDesc* out) = 0;
    virtual Result SetViewport(const Viewport7& viewport) = 0;
    virtual Result SetRenderTarget(Surface* target) = 0;
    // Clears the whole target whatever the write masks; ClearFlags bits.
    virtual Result Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result SetTransform(TransformState state, const Matrix16& matrix) = 0;
    virtual Result SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual Result SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) = 0;
    // A texture surface made with CapsTexture, or null to unbind the stage.
    virtual Result SetTexture(std::uint32_t stage, Surface* texture) = 0;
    virtual Result SetMaterial(const Material7& material) = 0;
    virtual Result SetLight(std::uint32_t index, const Light7& light) = 0;
    virtual Result LightEnable(std::uint32_t index, bool enable) = 0;
    // Draws indexed triangles from client memory. vertexCount is the number
    // of records the vertices hold (largest index + 1 is enough); an index at
    // or above it is refused with ErrorInvalidParams before anything is read.
    // indexSize is 2 or 4 bytes.
    virtual Result DrawIndexedPrimitive(Primitive primitive, std::uint32_t fvf, const void* vertices,
                                        std::uint32_t vertexCount, const void* indices, std::uint32_t indexCount,
                                        std::uint32_t indexSize, std::uint32_t flags) = 0;
    // Texture formats in the driver's order of preference.
    virtual Result EnumTextureFormats(const FormatCallback& callback) = 0;
    // A new, empty device buffer; ErrorNotImplemented from a backend that
    // keeps no geometry of its own (its callers draw from client memory).
    virtual Result CreateBuffer(DeviceBuffer** out) {
        if (out) *out = nullptr;
        return ErrorNotImplemented;
    }
    // DrawIndexedPrimitive, reading each block from its device buffer where
    // the source names one (from the buffer's first byte); a buffer smaller
    // than the part of the block the draw reads is refused with
    // ErrorInvalidParams.
    virtual Result DrawIndexedPrimitiveVB(Primitive primitive, std::uint32_t fvf, const DrawSource& vertices,
                                          std::uint32_t vertexCount, const DrawSource& indices,
                                          std::uint32_t indexCount, std::uint32_t indexSize, std::uint32_t flags) {
        return DrawIndexedPrimitive(primitive, fvf, vertices.memory, vertexCount, indices.memory, indexCount,
                                    indexSize, flags);
    }
};

struct DeviceInfo7 {
    std::string description;
    std::string name;
    DeviceDesc desc;
};

class Direct3D : public Object {
public:
    virtual Result EnumDevices(const std::function<bool(const DeviceInfo7&)>& callback) = 0;
    virtual Result EnumZBufferFormats(const Guid& device, const FormatCallback& callback) = 0;
    // The device renders into `target` (the back buffer).
    virtual Result CreateDevice(const Guid& device, Surface* target, Device** out) = 0;
};

// ---- DirectDraw ----------------------------------------------------------

enum DriverCapsFlags2 : std::uint32_t {
    Caps2CanRenderWindowed = 0x80000,
};

struct DriverCaps {
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t videoMemoryTotal = 0;
};

enum CooperativeFlags : std::uint32_t {
    CooperativeFullscreen = 0x1,
    CooperativeAllowReboot = 0x2,
    CooperativeNormal = 0x8,
    CooperativeExclusive = 0x10,
    CooperativeFpuSetup = 0x800,
};

enum VerticalBlankFlags : std::uint32_t { WaitBlankBegin = 1 };

class DirectDraw : public Object {
public:
    virtual Result GetCaps(DriverCaps* driver, DriverCaps* emulation) = 0;
    // Each mode once: width, height, refresh rate and pixel format (rgbBitCount
    // 16, 24 or 32).
    virtual Result EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) = 0;
    virtual Result SetCooperativeLevel(WindowHandle window, std::uint32_t flags) = 0;
    virtual Result GetDisplayMode(SurfaceDesc* out) = 0;
    virtual Result SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, std::uint32_t refreshRate,
                                  std::uint32_t flags) = 0;
    virtual Result CreateSurface(const SurfaceDesc& desc, Surface** out) = 0;
    virtual Result CreateClipper(std::uint32_t flags, Clipper** out) = 0;
    virtual Result WaitForVerticalBlank(std::uint32_t flags) = 0;
    virtual Result RestoreAllSurfaces() = 0;
    // Ok while the surfaces can be drawn to; ErrorNoExclusiveMode while a
    // fullscreen window is minimised or unfocused; ErrorWrongMode once after
    // the desktop mode changed under a windowed device.
    virtual Result TestCooperativeLevel() = 0;
    virtual Result QueryDirect3D(Direct3D** out) = 0;
    // Whether the frames presented from now on must stay readable after
    // their present (a screenshot, a movie frame, a re-present of the last
    // frame). A backend that can present without a copy, drawing straight
    // into the window, does so only while this is off; when it is turned on
    // after such a frame was drawn, that frame is still kept at its present.
    virtual void KeepPresentedFrames(bool /*keep*/) {}
};

// ---- Driver (backend) -------------------------------------------------------

struct DisplaySettings {
    std::uint32_t width = 0, height = 0, bitsPerPixel = 0;
};

struct AdapterInfo7 {
    const Guid* guid = nullptr;  // null for the primary display driver
    std::string description;
    std::string name;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual Result EnumerateAdapters(const std::function<bool(const AdapterInfo7&)>& callback) = 0;
    // adapter null: the primary display driver.
    virtual Result CreateDirectDraw(const Guid* adapter, DirectDraw** out) = 0;
    // The adapter's desktop settings (24- and 32-bit desktops report 32).
    virtual bool GetDesktopSettings(const Guid* adapter, DisplaySettings* out) = 0;
    // The primary desktop's rectangle.
    virtual Rect GetDesktopRect() = 0;
};

// The driver in use: the one installed, else the GL driver.
Driver& GetDriver();
// Tests install a recording driver; null goes back to the GL driver. The
// caller keeps ownership.
void InstallDriver(Driver* driver);

// Where a fault the layer cannot answer with a Result is written before the
// process aborts (the render system gives its log); null writes it to
// standard error only. Any thread may set it.
using FaultLog = std::function<void(const std::string& line)>;
void SetFaultLog(FaultLog log);
// Whether this build checks that GL is called on the context's own thread.
bool IsThreadCheckBuiltIn();

// Where a picture of modeWidth x modeHeight shows in a drawable of the given
// size: scaled to fit with its aspect kept, centred (the rest is black); x
// and y count from the drawable's top-left corner. (A game window's own
// picture rectangle, GetPictureRect of the window layer, takes precedence.)
Rect ComputePresentRect(std::uint32_t drawableWidth, std::uint32_t drawableHeight, std::uint32_t modeWidth, std::uint32_t modeHeight);

// Bytes per vertex of a vertex format, or 0 when the layer does not draw it.
std::uint32_t VertexStride(std::uint32_t fvf);

}  // namespace D3D7
}  // namespace Platform
