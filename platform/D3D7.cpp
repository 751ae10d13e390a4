/*
 * Supplies the layer's fixed values: device-kind identifiers, RGB and depth pixel formats, the
 * letterboxed present rectangle and vertex strides. GetDriver answers with the driver set through
 * InstallDriver. While none is set, or after null is installed, it falls back to the GL driver.
 */
#include "platform/D3D7.h"

#include <cstring>

#include "platform/D3D7_GL.h"

namespace Platform {
namespace D3D7 {

// Compares all 16 bytes, so two identifiers match only when every byte does.
bool Guid::operator==(const Guid& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }

// Our own identifiers for the device kinds (not any platform's values).
const Guid TnLHalDeviceGuid = {{'B', 'r', 'a', 's', 's', 'm', 'o', 't', 'h', 'T', 'n', 'L', 'H', 'a', 'l', 1}};
const Guid HalDeviceGuid = {{'B', 'r', 'a', 's', 's', 'm', 'o', 't', 'h', 'H', 'a', 'l', 0, 0, 0, 2}};
const Guid RgbDeviceGuid = {{'B', 'r', 'a', 's', 's', 'm', 'o', 't', 'h', 'R', 'g', 'b', 0, 0, 0, 3}};
const Guid RefDeviceGuid = {{'B', 'r', 'a', 's', 's', 'm', 'o', 't', 'h', 'R', 'e', 'f', 0, 0, 0, 4}};

namespace {
// Only a nonzero alpha mask sets PixelAlpha, so the X formats report no alpha channel.
PixelFormat Rgb(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    PixelFormat f;
    f.flags = PixelRGB | (a ? std::uint32_t(PixelAlpha) : 0u);
    f.rgbBitCount = bits;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    f.alphaMask = a;
    return f;
}

// Null means the GL driver; a plain pointer with no locking.
Driver* installedDriver = nullptr;
}  // namespace

PixelFormat MakeFormatA8R8G8B8() { return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }
PixelFormat MakeFormatX8R8G8B8() { return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0); }
PixelFormat MakeFormatR5G6B5() { return Rgb(16, 0xF800, 0x07E0, 0x001F, 0); }
PixelFormat MakeFormatX1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0); }
PixelFormat MakeFormatA1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
PixelFormat MakeFormatA4R4G4B4() { return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }

PixelFormat MakeDepthFormat(std::uint32_t zBits, std::uint32_t stencilBits) {
    PixelFormat f;
    f.flags = PixelZBuffer | (stencilBits ? std::uint32_t(PixelStencil) : 0u);
    f.zBitDepth = zBits;
    f.stencilBitDepth = stencilBits;
    // Every depth but 16 bits gets the 24-bit mask in the top bytes; MakeDepthFormat(24, 8) gives
    // 0xFFFFFF00 with stencil mask 0xFF.
    f.zBitMask = zBits == 16 ? 0xFFFF : 0xFFFFFF00;
    f.stencilBitMask = stencilBits ? 0xFF : 0;
    return f;
}

Driver& GetDriver() {
    if (installedDriver) return *installedDriver;
    return GetGLDriver();
}

void InstallDriver(Driver* driver) { installedDriver = driver; }

Rect ComputePresentRect(std::uint32_t drawableWidth, std::uint32_t drawableHeight, std::uint32_t modeWidth, std::uint32_t modeHeight) {
    Rect r;
    // A zero size on either side gives the empty rectangle at the origin.
    if (drawableWidth == 0 || drawableHeight == 0 || modeWidth == 0 || modeHeight == 0) return r;
    // Fit by the tighter axis; integer arithmetic keeps the edges exact.
    std::uint64_t widthAtFullHeight = std::uint64_t(modeWidth) * drawableHeight / modeHeight;
    std::uint32_t w, h;
    // Example: a 640x480 mode in a 1920x1080 drawable is 640*1080/480 = 1440 wide, which fits,
    // giving 240,0 to 1680,1080; in an 800x800 drawable 1066 does not fit, so the height becomes
    // 600 and the top 100.
    if (widthAtFullHeight <= drawableWidth) {
        w = std::uint32_t(widthAtFullHeight);
        h = drawableHeight;
    } else {
        w = drawableWidth;
        h = std::uint32_t(std::uint64_t(modeHeight) * drawableWidth / modeWidth);
    }
    r.left = std::int32_t((drawableWidth - w) / 2);
    r.top = std::int32_t((drawableHeight - h) / 2);
    r.right = r.left + std::int32_t(w);
    r.bottom = r.top + std::int32_t(h);
    return r;
}

std::uint32_t VertexStride(std::uint32_t fvf) {
    // Position, normal and two texture coordinates are eight floats, 32 bytes; the packed colour
    // adds four.
    if (fvf == FvfVertex) return 32;
    if (fvf == FvfColorVertex) return 36;
    return 0;
}

}  // namespace D3D7
}  // namespace Platform
