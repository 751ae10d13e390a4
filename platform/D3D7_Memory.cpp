/*
 * Implements the system-memory surface declared in D3D7_Memory.h and the checks both backends
 * share. A chain is built by MakeChain: members forward AddRef and Release to the root, and the
 * root's last Release deletes every member and then itself, and only then drops its DirectDraw
 * reference. Lock and Blt take the root's PixelLock and call HoldPixels before touching pixels.
 * Unlock and Blt then call Written, so a subclass can keep its pixels elsewhere and bring them
 * back. CompleteSurfaceDesc must fill pitch, format and mip count before a chain is made, and
 * ConvertPixel does the per-channel conversion that Blt uses.
 */
#include "platform/D3D7_Memory.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace D3D7 {

MemorySurface::MemorySurface(DirectDraw* owner, const SurfaceDesc& d) : owner(owner), desc(d) {
    desc.surface = nullptr;
    // The stored desc never carries a pixel pointer; only Lock's copy does. The store is pitch ×
    // height bytes, e.g. a pitch of 2560 (640 wide at 32 bits) by 480 rows.
    pixels = UninitialisedBytes(size_t(desc.pitch) * desc.height, 0);
}

// Each surface releases only the depth and clipper references it took itself; members are deleted
// through their root's DeleteChain.
MemorySurface::~MemorySurface() {
    if (depth) depth->Release();
    if (clipper) clipper->Release();
}

std::uint32_t MemorySurface::AddRef() {
    // A member has no count of its own. A reference taken on any mip level or back buffer goes to
    // the root's count and keeps the whole chain alive.
    if (root) return root->AddRef();
    return ++count;
}

std::uint32_t MemorySurface::Release() {
    if (root) return root->Release();
    std::uint32_t left = --count;
    if (left == 0) {
        // owner is copied first because delete this destroys the field. The DirectDraw reference
        // is dropped last, so the owner outlives every surface of the chain.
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

std::uint32_t MemorySurface::BytesPerPixel() const {
    const PixelFormat& f = desc.pixelFormat;
    // Bits are rounded up to whole bytes: 16 gives 2, 24 gives 3, 32 gives 4. A depth format is
    // sized by its z depth, any other by its RGB bit count.
    if (f.flags & PixelZBuffer) return (f.zBitDepth + 7) / 8;
    return (f.rgbBitCount + 7) / 8;
}

Result MemorySurface::GetSurfaceDesc(SurfaceDesc* out) {
    if (!out) return ErrorInvalidParams;
    *out = desc;
    out->surface = nullptr;
    return Ok;
}

Result MemorySurface::Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t flags) {
    if (!out) return ErrorInvalidParams;
    // The locked flag is tested and set under the root's PixelLock, so a second Lock before Unlock
    // gets ErrorSurfaceBusy even from another thread.
    std::lock_guard<std::mutex> guard(PixelLock());
    if (locked) return ErrorSurfaceBusy;
    size_t offset = 0;
    if (rect) {
        // The rectangle must lie inside the surface and be non-empty, with right and bottom
        // exclusive. Its top-left gives the offset: top 2 and left 3, with a 256-byte pitch at 4
        // bytes per pixel, give 2 × 256 + 3 × 4 = 524.
        if (rect->left < 0 || rect->top < 0 || rect->right > std::int32_t(desc.width) ||
            rect->bottom > std::int32_t(desc.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return ErrorInvalidParams;
        offset = size_t(rect->top) * desc.pitch + size_t(rect->left) * BytesPerPixel();
    }
    // If the pixel store cannot be held, the surface stays unlocked and the failure goes to the
    // caller.
    if (Result held = HoldPixels(); Failed(held)) return held;
    locked = true;
    lockedReadOnly = (flags & LockReadOnly) != 0;
    *out = desc;
    out->flags |= DescPitch | DescSurface;
    // The returned desc keeps the full surface width and pitch, so the caller steps rows by
    // desc.pitch from the rectangle's corner.
    out->surface = pixels.data() + offset;
    return Ok;
}

Result MemorySurface::Unlock(const Rect*) {
    bool readOnly = false;
    {
        std::lock_guard<std::mutex> guard(PixelLock());
        if (!locked) return ErrorNotLocked;
        locked = false;
        readOnly = lockedReadOnly;
    }
    if (!readOnly) Written();
    return Ok;
}

Result MemorySurface::Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t) {
    auto* from = dynamic_cast<MemorySurface*>(source);
    // Only whole-surface copies are taken. Any rectangle, a source from another backend or a size
    // mismatch is refused.
    if (!from || destination || sourceRect) return ErrorInvalidParams;
    if (from->desc.width != desc.width || from->desc.height != desc.height) return ErrorInvalidParams;
    if (locked || from->locked) return ErrorSurfaceBusy;
    const PixelFormat& a = from->desc.pixelFormat;
    const PixelFormat& b = desc.pixelFormat;
    // The source is held under its own mutex, and that guard ends before this surface's mutex is
    // taken, so two mutexes are never held together. A source in the same chain shares this mutex,
    // which std::mutex cannot lock twice, so it is held only once, below.
    if (from->Root() != Root()) {
        std::lock_guard<std::mutex> guard(from->PixelLock());
        if (Result held = from->HoldPixels(); Failed(held)) return held;
    }
    {
        std::lock_guard<std::mutex> guard(PixelLock());
        if (Result held = HoldPixels(); Failed(held)) return held;
        // A source whose store is shorter than pitch × height is reported as lost rather than
        // read.
        if (from->pixels.size() < size_t(from->desc.pitch) * from->desc.height) return ErrorSurfaceLost;
        // When bit count, masks and z depth all match, each row of width × bytes per pixel is
        // copied, so differing pitches work and row padding is left alone.
        if (a.rgbBitCount == b.rgbBitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
            a.blueMask == b.blueMask && a.alphaMask == b.alphaMask && a.zBitDepth == b.zBitDepth) {
            size_t row = size_t(desc.width) * BytesPerPixel();
            for (std::uint32_t y = 0; y < desc.height; ++y)
                std::memcpy(pixels.data() + size_t(y) * desc.pitch, from->pixels.data() + size_t(y) * from->desc.pitch,
                            row);
        } else if ((a.flags & PixelRGB) && (b.flags & PixelRGB)) {
            // Different RGB layouts are converted pixel by pixel through 8-bit channels. A 2- or
            // 3-byte pixel fills only the first bytes of p and q, which start at zero.
            std::uint32_t inBytes = from->BytesPerPixel(), outBytes = BytesPerPixel();
            for (std::uint32_t y = 0; y < desc.height; ++y) {
                for (std::uint32_t x = 0; x < desc.width; ++x) {
                    std::uint32_t p = 0;
                    std::memcpy(&p, from->pixels.data() + size_t(y) * from->desc.pitch + size_t(x) * inBytes, inBytes);
                    std::uint32_t q = ConvertPixel(p, a, b);
                    std::memcpy(pixels.data() + size_t(y) * desc.pitch + size_t(x) * outBytes, &q, outBytes);
                }
            }
        } else {
            // Any pair that is neither identical nor both RGB, such as a depth surface onto a
            // colour one, is refused.
            return ErrorInvalidParams;
        }
    }
    Written();
    return Ok;
}

Result MemorySurface::Flip(Surface*, std::uint32_t) {
    // No pixels move. Front and back buffer stay as they are, and a surface with no attached back
    // buffer is refused.
    if (!backBuffer) return DirectDrawCode(582);  // not flippable
    return Ok;
}

Result MemorySurface::GetAttachedSurface(const SurfaceCaps& caps, Surface** out) {
    if (!out) return ErrorInvalidParams;
    *out = nullptr;
    MemorySurface* found = nullptr;
    // The mip map cap is tested before the back buffer cap, so a request naming both gets the next
    // level.
    if (caps.caps & CapsMipMap)
        found = nextLevel;
    else if (caps.caps & CapsBackBuffer)
        found = backBuffer;
    if (!found) return ErrorNotFound;
    // The caller gets a reference of its own; for a member, it goes to the root's shared count.
    found->AddRef();
    *out = found;
    return Ok;
}

Result MemorySurface::AddAttachedSurface(Surface* attached) {
    if (!attached) return ErrorInvalidParams;
    SurfaceDesc d;
    attached->GetSurfaceDesc(&d);
    // Only one depth buffer of exactly this surface's size can be attached. The surface then holds
    // a reference on it until it is destroyed.
    if (!(d.caps.caps & CapsZBuffer)) return ErrorInvalidParams;
    if (d.width != desc.width || d.height != desc.height) return ErrorInvalidParams;
    if (depth) return DirectDrawCode(10);  // already attached
    attached->AddRef();
    depth = attached;
    return Ok;
}

Result MemorySurface::SetClipper(Clipper* c) {
    // The new clipper is referenced before the old one is released, so setting the same clipper
    // again keeps it alive. A null clipper just drops the old one.
    if (c) c->AddRef();
    if (clipper) clipper->Release();
    clipper = c;
    return Ok;
}

Result CompleteSurfaceDesc(SurfaceDesc& desc, const PixelFormat& displayFormat, std::uint32_t displayWidth,
                           std::uint32_t displayHeight) {
    if (!(desc.flags & DescCaps)) return ErrorInvalidParams;
    // A primary surface always takes the display's size, over any width and height given.
    if (desc.caps.caps & CapsPrimarySurface) {
        desc.width = displayWidth;
        desc.height = displayHeight;
        desc.flags |= DescWidth | DescHeight;
    }
    if (!(desc.flags & DescWidth) || !(desc.flags & DescHeight) || desc.width == 0 || desc.height == 0 ||
        desc.width > 16384 || desc.height > 16384)
        return ErrorInvalidParams;
    if (!(desc.flags & DescPixelFormat)) {
        // A depth buffer must name its format; other surfaces fall back to the display's format.
        if (desc.caps.caps & CapsZBuffer) return ErrorInvalidParams;
        desc.pixelFormat = displayFormat;
        desc.flags |= DescPixelFormat;
    }
    const PixelFormat& f = desc.pixelFormat;
    std::uint32_t bits = (f.flags & PixelZBuffer) ? f.zBitDepth : f.rgbBitCount;
    if (f.flags & PixelFourCC) return ErrorInvalidParams;
    // Only 2, 3 and 4 bytes per pixel are made. The pitch has no padding, e.g. width 100 at 16
    // bits gives 200.
    if (bits != 16 && bits != 24 && bits != 32) return ErrorInvalidParams;
    desc.pitch = std::int32_t(desc.width * (bits / 8));
    desc.flags |= DescPitch;
    if ((desc.caps.caps & CapsMipMap) && (desc.flags & DescMipMapCount)) {
        // The level limit counts halvings of the larger side down to 1. For 256 × 64 the levels
        // are 256, 128, …, 1, which is nine, so a count of 0 or above 9 is refused.
        std::uint32_t largest = std::max(desc.width, desc.height);
        std::uint32_t possible = 1;
        while (largest > 1) {
            largest /= 2;
            ++possible;
        }
        if (desc.mipMapCount == 0 || desc.mipMapCount > possible) return ErrorInvalidParams;
    } else {
        // Without both the mip map cap and a count, one level is recorded.
        desc.mipMapCount = 1;
    }
    return Ok;
}

namespace {
// The largest of `count` indices of type T, read from possibly unaligned
// memory. Every draw passes here, so the loop has no early exit and the
// compiler can take the indices several at a time.
template <class T>
std::uint32_t LargestIndex(const std::uint8_t* bytes, std::uint32_t count) {
    T largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, bytes + size_t(i) * sizeof(T), sizeof(T));
        largest = value > largest ? value : largest;
    }
    return largest;
}
}  // namespace

Result ValidateDraw(Primitive primitive, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                    const void* indices, std::uint32_t indexCount, std::uint32_t indexSize) {
    // The checks run from cheap to costly, so no index memory is read for a call that fails
    // earlier.
    if (VertexStride(fvf) == 0) return ErrorInvalidVertexFormat;
    if (primitive != Primitive::TriangleList && primitive != Primitive::TriangleStrip) return ErrorInvalidParams;
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return ErrorInvalidParams;
    if (indexSize != 2 && indexSize != 4) return ErrorInvalidParams;
    const auto* bytes = static_cast<const std::uint8_t*>(indices);
    const std::uint32_t largest =
        indexSize == 2 ? LargestIndex<std::uint16_t>(bytes, indexCount) : LargestIndex<std::uint32_t>(bytes, indexCount);
    // Indices are zero-based: with 4 vertices the largest allowed index is 3.
    return largest < vertexCount ? Ok : ErrorInvalidParams;
}

namespace {
// Scales a channel to 0–255 with rounding, e.g. a 5-bit value of 16 gives (16 × 255 + 15) / 31 =
// 132. A channel with mask 0 reads as 255.
std::uint32_t Extract(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 255;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    std::uint32_t value = (pixel & mask) >> shift;
    std::uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (value * 255 + max / 2) / max;
}

// Works the other way from Extract: 255 into a 5-bit mask gives (255 × 31 + 127) / 255 = 31,
// shifted into place. A channel the target lacks (mask 0) adds nothing.
std::uint32_t Insert(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    std::uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (((value * max + 127) / 255) << shift) & mask;
}
}  // namespace

std::uint32_t ConvertPixel(std::uint32_t pixel, const PixelFormat& from, const PixelFormat& to) {
    // Source alpha is read only when the format flags it, e.g. X8R8G8B8 into A8R8G8B8 gives alpha
    // 255.
    std::uint32_t alpha = (from.flags & PixelAlpha) ? Extract(pixel, from.alphaMask) : 255;
    return Insert(Extract(pixel, from.redMask), to.redMask) | Insert(Extract(pixel, from.greenMask), to.greenMask) |
           Insert(Extract(pixel, from.blueMask), to.blueMask) | Insert(alpha, to.alphaMask);
}

}  // namespace D3D7
}  // namespace Platform
