#pragma once

// Pieces both backends of the Direct3D 7 layer share: reference counting,
// surfaces whose pixels live in system memory (system-memory and staging
// surfaces, texture levels, and every surface of the recording backend), and
// the checks every draw passes.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/D3D7.h"
#include "platform/UninitialisedBytes.h"

namespace Platform {
namespace D3D7 {

template <class Interface>
class RefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++count; }
    std::uint32_t Release() override {
        std::uint32_t left = --count;
        if (left == 0) delete this;
        return left;
    }

protected:
    std::atomic<std::uint32_t> count{1};
};

// A surface whose pixels are a top-down block in system memory. A complex
// surface (a texture with mip levels, a flipping chain) is one root with
// attached members that share the root's reference count. The root holds a
// reference on the DirectDraw object that made it.
class MemorySurface : public Surface {
public:
    // desc must hold width, height, caps and pixel format.
    MemorySurface(DirectDraw* owner, const SurfaceDesc& desc);
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    Result GetSurfaceDesc(SurfaceDesc* out) override;
    Result Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t flags) override;
    Result Unlock(const Rect* rect) override;
    // Memory to memory of the same size and format (the whole surfaces).
    Result Blt(const Rect* destination, Surface* source, const Rect* sourceRect, std::uint32_t flags) override;
    Result Flip(Surface* target, std::uint32_t flags) override;
    Result GetAttachedSurface(const SurfaceCaps& caps, Surface** out) override;
    Result AddAttachedSurface(Surface* attached) override;
    Result SetClipper(Clipper* clipper) override;

    const SurfaceDesc& Desc() const { return desc; }
    std::uint8_t* Pixels() { return pixels.data(); }
    const std::uint8_t* Pixels() const { return pixels.data(); }
    std::uint32_t Pitch() const { return std::uint32_t(desc.pitch); }
    std::uint32_t BytesPerPixel() const;
    // 0 for the root; the mip level of an attached level.
    std::uint32_t Level() const { return level; }
    MemorySurface* Root() { return root ? root : this; }
    // Attaches `member` to this root (the root deletes it); members share the
    // root's reference count.
    void AttachMember(MemorySurface* member);
    MemorySurface* NextLevel() const { return nextLevel; }
    MemorySurface* AttachedBackBuffer() const { return backBuffer; }
    Surface* AttachedDepth() const { return depth; }
    DirectDraw* Owner() const { return owner; }
    // Makes a root of type T (a MemorySurface) with its members; the root
    // takes a reference on owner.
    template <class T>
    static MemorySurface* MakeChain(DirectDraw* owner, const SurfaceDesc& desc) {
        MemorySurface* root = new T(owner, desc);
        MemorySurface* previous = root;
        SurfaceDesc level = desc;
        for (std::uint32_t i = 1; i < desc.mipMapCount; ++i) {
            level.width = level.width / 2 ? level.width / 2 : 1;
            level.height = level.height / 2 ? level.height / 2 : 1;
            level.pitch = std::int32_t(level.width * root->BytesPerPixel());
            level.mipMapCount = desc.mipMapCount - i;
            MemorySurface* member = new T(owner, level);
            member->level = i;
            root->AttachMember(member);
            previous->nextLevel = member;
            previous = member;
        }
        if ((desc.caps.caps & CapsFlip) && desc.backBufferCount > 0) {
            SurfaceDesc back = desc;
            back.caps.caps = (desc.caps.caps & ~(CapsPrimarySurface | CapsFlip)) | CapsBackBuffer;
            MemorySurface* member = new T(owner, back);
            root->AttachMember(member);
            root->backBuffer = member;
        }
        if (owner) owner->AddRef();
        return root;
    }

    // Guards the pixels where a loading thread writes while the drawing
    // thread reads (texture levels).
    std::mutex& PixelLock() { return Root()->pixelMutex; }

protected:
    ~MemorySurface() override;
    // Called after the pixels were written (an Unlock, a Blt onto it).
    virtual void Written() {}
    // Makes the pixel store present before it is read or written, for a
    // backend that frees it once the pixels live elsewhere; called with
    // PixelLock() held. A failure is returned by the Lock or Blt.
    virtual Result HoldPixels() { return Ok; }

    // Deletes a root's members and itself; members go with their root.
    void DeleteChain();

    DirectDraw* owner;  // a reference is held by the root only
    SurfaceDesc desc;
    // Zero when made.
    UninitialisedBytes pixels;
    bool locked = false;
    bool lockedReadOnly = false;
    std::uint32_t level = 0;
    MemorySurface* root = nullptr;
    std::vector<MemorySurface*> members;
    MemorySurface* nextLevel = nullptr;
    MemorySurface* backBuffer = nullptr;
    Surface* depth = nullptr;  // a reference is held
    Clipper* clipper = nullptr;  // a reference is held
    std::atomic<std::uint32_t> count{1};
    std::mutex pixelMutex;
};

class MemoryClipper : public RefCounted<Clipper> {
public:
    Result SetWindow(WindowHandle handle) override {
        window = handle;
        return Ok;
    }
    WindowHandle window = NoWindow;
};

// Completes a creation description: pitch, the display's pixel format when
// none is given, the mip count. Returns ErrorInvalidParams for a description
// that cannot be made (no size, an unknown format).
Result CompleteSurfaceDesc(SurfaceDesc& desc, const PixelFormat& displayFormat, std::uint32_t displayWidth,
                           std::uint32_t displayHeight);

// Makes a memory surface from a completed description, with its mip levels
// (CapsMipMap with a count) and its flip back buffer (CapsFlip).
inline MemorySurface* MakeMemorySurfaceChain(DirectDraw* owner, const SurfaceDesc& desc) {
    return MemorySurface::MakeChain<MemorySurface>(owner, desc);
}

// The checks every draw passes before the backend reads any memory: the
// vertex format, the counts, the index width and every index against the
// vertex count.
Result ValidateDraw(Primitive primitive, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                    const void* indices, std::uint32_t indexCount, std::uint32_t indexSize);

// Converts one pixel between RGB formats described by masks (8 bits per
// channel in between; a format without alpha reads as opaque).
std::uint32_t ConvertPixel(std::uint32_t pixel, const PixelFormat& from, const PixelFormat& to);

}  // namespace D3D7
}  // namespace Platform
