#pragma once

// A vertex buffer: an array of Vertex or ColorVertex records in system
// memory, owned by its drawable and filled through Lock/Unlock. Locking has
// no effect on what is drawn: the render system draws the memory as it is
// (the Direct3D 7 one from a device copy it keeps up to date while the
// records stay unchanged, DeviceCopy.h). Lock does not check its range.
// A copy of a buffer in the same format and size shares its source's block
// until either of them is locked: the one locked then takes a block of its
// own holding the same records (model instances that never write their
// vertices hold them once).
// Made by the render system's factories; the caller owns it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Vector4.h"
#include "engine/render/Vertex.h"

namespace Brassmoth {

class VertexBuffer {
public:
    // A new zero-filled block of vertexCount records.
    VertexBuffer(bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount);
    // The source's vertex count, a new zero-filled block (the factory copies).
    VertexBuffer(bool creatorFlag, std::uint32_t format, const VertexBuffer& source);
    // Creator flag, format and vertex count of the source, a new zero-filled block.
    explicit VertexBuffer(const VertexBuffer& source);
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    virtual void Unlock();
    // Called by the render system before every draw of the buffer.
    virtual void Restore();
    virtual Vector4& UnpackColor(Vector4& out, std::uint32_t packed) = 0;
    virtual std::uint32_t PackColor(const Vector4& color) = 0;
    // The memory of record `first`, in a block of this buffer's own; records the range.
    virtual void* Lock(std::uint32_t first, std::uint32_t count);

    Vertex* LockVertices(std::uint32_t first, std::uint32_t count) { return static_cast<Vertex*>(Lock(first, count)); }
    ColorVertex* LockColorVertices(std::uint32_t first, std::uint32_t count) {
        return static_cast<ColorVertex*>(Lock(first, count));
    }
    // Every record's colour (format 1 only; a format-0 buffer is left alone).
    void SetColor(const Vector4& color);
    // The factories' copy: the source's records into this buffer's first
    // ones, byte for byte in the same format (the source's block itself,
    // shared, when the counts match too); across formats position, normal
    // and texture coordinates, a record made coloured turning white.
    void CopyFrom(const VertexBuffer& source);
    // White for format 0; else record i's colour, read without locking.
    Vector4& GetColor(Vector4& out, std::uint32_t index);

    bool GetCreatorFlag() const { return creatorFlag != 0; }
    std::uint32_t GetFormat() const { return format; }
    std::uint16_t GetStride() const { return stride; }
    std::uint32_t GetVertexCount() const { return vertexCount; }
    bool IsLocked() const { return locked; }
    std::uint32_t GetLockFirst() const { return lockFirst; }
    std::uint32_t GetLockCount() const { return lockCount; }
    // The whole block, for the render system's draw.
    const std::uint8_t* GetMemory() const { return vertices.get(); }

private:
    static std::uint16_t StrideOf(std::uint32_t format) { return format == VertexFormatVertex ? 32 : 36; }
    std::size_t BlockBytes() const { return std::size_t(stride) * vertexCount; }
    // Gives the buffer a block of its own before a write, when it shares one.
    void OwnBlock();

    std::uint32_t creatorFlag;
    std::uint32_t format;
    std::uint16_t stride;
    std::uint32_t vertexCount;
    std::shared_ptr<std::uint8_t[]> vertices;
    bool locked = false;
    std::uint32_t lockFirst = 0;
    std::uint32_t lockCount = 0;
};

}  // namespace Brassmoth
