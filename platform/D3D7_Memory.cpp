#include "platform/D3D7_Memory.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace D3D7 {

MemorySurface::MemorySurface(DirectDraw* owner, const SurfaceDesc& d) : owner(owner), desc(d) {
    desc.surface = nullptr;
    pixels.assign(size_t(desc.pitch) * desc.height, 0);
}

MemorySurface::~MemorySurface() {
    if (depth) depth->Release();
    if (clipper) clipper->Release();
}

uint32_t MemorySurface::AddRef() {
    if (root) return root->AddRef();
    return ++count;
}

uint32_t MemorySurface::Release() {
    if (root) return root->Release();
    uint32_t left = --count;
    if (left == 0) {
        DirectDraw* madeBy = owner;
        DeleteChain();
        if (madeBy) madeBy->Release();
    }
    return left;
}

void MemorySurface::DeleteChain() {
    for (MemorySurface* member : members) delete member;
    members.clear();
    delete this;
}

void MemorySurface::AttachMember(MemorySurface* member) {
    member->root = this;
    members.push_back(member);
}

uint32_t MemorySurface::BytesPerPixel() const {
    const PixelFormat& f = desc.pixelFormat;
    if (f.flags & PixelZBuffer) return (f.zBitDepth + 7) / 8;
    return (f.rgbBitCount + 7) / 8;
}

Result MemorySurface::GetSurfaceDesc(SurfaceDesc* out) {
    if (!out) return ErrorInvalidParams;
    *out = desc;
    out->surface = nullptr;
    return Ok;
}

Result MemorySurface::Lock(const Rect* rect, SurfaceDesc* out, uint32_t flags) {
    if (!out) return ErrorInvalidParams;
    if (locked) return ErrorSurfaceBusy;
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(desc.width) ||
            rect->bottom > int32_t(desc.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return ErrorInvalidParams;
        offset = size_t(rect->top) * desc.pitch + size_t(rect->left) * BytesPerPixel();
    }
    locked = true;
    lockedReadOnly = (flags & LockReadOnly) != 0;
    *out = desc;
    out->flags |= DescPitch | DescSurface;
    out->surface = pixels.data() + offset;
    return Ok;
}

Result MemorySurface::Unlock(const Rect*) {
    if (!locked) return ErrorNotLocked;
    locked = false;
    if (!lockedReadOnly) Written();
    return Ok;
}

Result MemorySurface::Blt(const Rect* destination, Surface* source, const Rect* sourceRect, uint32_t) {
    auto* from = dynamic_cast<MemorySurface*>(source);
    if (!from || destination || sourceRect) return ErrorInvalidParams;
    if (from->desc.width != desc.width || from->desc.height != desc.height) return ErrorInvalidParams;
    if (locked || from->locked) return ErrorSurfaceBusy;
    const PixelFormat& a = from->desc.pixelFormat;
    const PixelFormat& b = desc.pixelFormat;
    {
        std::lock_guard<std::mutex> guard(PixelLock());
        if (a.rgbBitCount == b.rgbBitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
            a.blueMask == b.blueMask && a.alphaMask == b.alphaMask && a.zBitDepth == b.zBitDepth) {
            size_t row = size_t(desc.width) * BytesPerPixel();
            for (uint32_t y = 0; y < desc.height; ++y)
                std::memcpy(pixels.data() + size_t(y) * desc.pitch, from->pixels.data() + size_t(y) * from->desc.pitch,
                            row);
        } else if ((a.flags & PixelRGB) && (b.flags & PixelRGB)) {
            uint32_t inBytes = from->BytesPerPixel(), outBytes = BytesPerPixel();
            for (uint32_t y = 0; y < desc.height; ++y) {
                for (uint32_t x = 0; x < desc.width; ++x) {
                    uint32_t p = 0;
                    std::memcpy(&p, from->pixels.data() + size_t(y) * from->desc.pitch + size_t(x) * inBytes, inBytes);
                    uint32_t q = ConvertPixel(p, a, b);
                    std::memcpy(pixels.data() + size_t(y) * desc.pitch + size_t(x) * outBytes, &q, outBytes);
                }
            }
        } else {
            return ErrorInvalidParams;
        }
    }
    Written();
    return Ok;
}

Result MemorySurface::Flip(Surface*, uint32_t) {
    if (!backBuffer) return DirectDrawCode(582);  // not flippable
    return Ok;
}

Result MemorySurface::GetAttachedSurface(const SurfaceCaps& caps, Surface** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    MemorySurface* found = nullptr;
    if (caps.caps & CapsMipMap)
        found = nextLevel;
    else if (caps.caps & CapsBackBuffer)
        found = backBuffer;
    if (!found) return ErrorNotFound;
    found->AddRef();
    *out = found;
    return Ok;
}

Result MemorySurface::AddAttachedSurface(Surface* attached) {
    if (!attached) return ErrorInvalidParams;
    SurfaceDesc d;
    attached->GetSurfaceDesc(&d);
    if (!(d.caps.caps & CapsZBuffer)) return ErrorInvalidParams;
    if (d.width != desc.width || d.height != desc.height) return ErrorInvalidParams;
    if (depth) return DirectDrawCode(10);  // already attached
    attached->AddRef();
    depth = attached;
    return Ok;
}

Result MemorySurface::SetClipper(Clipper* c) {
    if (c) c->AddRef();
    if (clipper) clipper->Release();
    clipper = c;
    return Ok;
}

Result CompleteSurfaceDesc(SurfaceDesc& desc, const PixelFormat& displayFormat, uint32_t displayWidth,
                           uint32_t displayHeight) {
    if (!(desc.flags & DescCaps)) return ErrorInvalidParams;
    if (desc.caps.caps & CapsPrimarySurface) {
        desc.width = displayWidth;
        desc.height = displayHeight;
        desc.flags |= DescWidth | DescHeight;
    }
    if (!(desc.flags & DescWidth) || !(desc.flags & DescHeight) || desc.width == 0 || desc.height == 0 ||
        desc.width > 16384 || desc.height > 16384)
        return ErrorInvalidParams;
    if (!(desc.flags & DescPixelFormat)) {
        if (desc.caps.caps & CapsZBuffer) return ErrorInvalidParams;
        desc.pixelFormat = displayFormat;
        desc.flags |= DescPixelFormat;
    }
    const PixelFormat& f = desc.pixelFormat;
    uint32_t bits = (f.flags & PixelZBuffer) ? f.zBitDepth : f.rgbBitCount;
    if (f.flags & PixelFourCC) return ErrorInvalidParams;
    if (bits != 16 && bits != 24 && bits != 32) return ErrorInvalidParams;
    desc.pitch = int32_t(desc.width * (bits / 8));
    desc.flags |= DescPitch;
    if ((desc.caps.caps & CapsMipMap) && (desc.flags & DescMipMapCount)) {
        uint32_t largest = std::max(desc.width, desc.height);
        uint32_t possible = 1;
        while (largest > 1) {
            largest /= 2;
            ++possible;
        }
        if (desc.mipMapCount == 0 || desc.mipMapCount > possible) return ErrorInvalidParams;
    } else {
        desc.mipMapCount = 1;
    }
    return Ok;
}

Result ValidateDraw(Primitive primitive, uint32_t fvf, const void* vertices, uint32_t vertexCount,
                    const void* indices, uint32_t indexCount, uint32_t indexSize) {
    if (VertexStride(fvf) == 0) return ErrorInvalidVertexFormat;
    if (primitive != Primitive::TriangleList && primitive != Primitive::TriangleStrip) return ErrorInvalidParams;
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return ErrorInvalidParams;
    if (indexSize != 2 && indexSize != 4) return ErrorInvalidParams;
    for (uint32_t i = 0; i < indexCount; ++i) {
        uint32_t value;
        if (indexSize == 2) {
            uint16_t narrow;
            std::memcpy(&narrow, static_cast<const uint8_t*>(indices) + size_t(i) * 2, 2);
            value = narrow;
        } else {
            std::memcpy(&value, static_cast<const uint8_t*>(indices) + size_t(i) * 4, 4);
        }
        if (value >= vertexCount) return ErrorInvalidParams;
    }
    return Ok;
}

namespace {
uint32_t Extract(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 255;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    uint32_t value = (pixel & mask) >> shift;
    uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (value * 255 + max / 2) / max;
}

uint32_t Insert(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (((value * max + 127) / 255) << shift) & mask;
}
}  // namespace

uint32_t ConvertPixel(uint32_t pixel, const PixelFormat& from, const PixelFormat& to) {
    uint32_t alpha = (from.flags & PixelAlpha) ? Extract(pixel, from.alphaMask) : 255;
    return Insert(Extract(pixel, from.redMask), to.redMask) | Insert(Extract(pixel, from.greenMask), to.greenMask) |
           Insert(Extract(pixel, from.blueMask), to.blueMask) | Insert(alpha, to.alphaMask);
}

}  // namespace D3D7
}  // namespace Platform
