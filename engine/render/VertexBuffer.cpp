/*
 * Implements the shared-block handling of a vertex buffer. Each buffer holds a shared pointer to a
 * zero-filled block of stride times vertex count bytes, and CopyFrom can leave two buffers
 * pointing at one block. Lock is the only write path, and it calls OwnBlock first, so a shared
 * block is copied before any write and the other holders keep the old records. Colours are packed
 * and unpacked by the subclass through PackColor and UnpackColor. SetColor and CopyFrom write
 * through Lock, while GetColor reads the block directly.
 */
#include "engine/render/VertexBuffer.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace Brassmoth {

// The trailing () zero-fills the array. BlockBytes needs stride and vertexCount, which are
// declared, and so initialised, before vertices. For example, format 1 with 10 vertices gives 36 *
// 10 = 360 bytes.
VertexBuffer::VertexBuffer(bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount)
    : creatorFlag(creatorFlag ? 1 : 0),
      format(format),
      stride(StrideOf(format)),
      vertexCount(vertexCount),
      vertices(new std::uint8_t[BlockBytes()]()) {}

// Only the count comes from the source; the records stay zero until the factory calls CopyFrom.
VertexBuffer::VertexBuffer(bool creatorFlag, std::uint32_t format, const VertexBuffer& source)
    : VertexBuffer(creatorFlag, format, source.vertexCount) {}

VertexBuffer::VertexBuffer(const VertexBuffer& source)
    : VertexBuffer(source.creatorFlag != 0, source.format, source.vertexCount) {}

VertexBuffer::~VertexBuffer() = default;

void VertexBuffer::Unlock() { locked = false; }

void VertexBuffer::Restore() {}

// A use count of at most one means no other buffer holds the block. Otherwise a fresh copy of the
// current bytes replaces this buffer's pointer, and the other holders keep the original.
void VertexBuffer::OwnBlock() {
    if (vertices.use_count() <= 1) return;
    std::shared_ptr<std::uint8_t[]> own(new std::uint8_t[BlockBytes()]);
    std::memcpy(own.get(), vertices.get(), BlockBytes());
    vertices = std::move(own);
}

void* VertexBuffer::Lock(std::uint32_t first, std::uint32_t count) {
    OwnBlock();
    locked = true;
    lockFirst = first;
    lockCount = count;
    // The returned pointer is offset by whole records; for example, first 3 in format 0 is byte
    // 96.
    return vertices.get() + size_t(first) * stride;
}

void VertexBuffer::CopyFrom(const VertexBuffer& source) {
    // Only the smaller count is copied: a source of 10 records into a buffer of 6 copies 6.
    const std::uint32_t count = vertexCount < source.vertexCount ? vertexCount : source.vertexCount;
    if (count == 0) return;
    if (format == source.format && vertexCount == source.vertexCount) {
        // The whole block alike: shared until one of the two is locked. The
        // range and the Unlock stand for the write the copy would have been.
        vertices = source.vertices;
        lockFirst = 0;
        lockCount = vertexCount;
        Unlock();
        return;
    }
    // Locking the whole range detaches any shared block first, so the copy never reaches another
    // buffer's records.
    std::uint8_t* to = static_cast<std::uint8_t*>(Lock(0, vertexCount));
    const std::uint8_t* from = source.GetMemory();
    if (format == source.format) {
        std::memcpy(to, from, size_t(count) * stride);
    } else {
        // Position and normal lead both records; u and v close them.
        const size_t head = offsetof(Vertex, u);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* record = to + size_t(i) * stride;
            const std::uint8_t* original = from + size_t(i) * source.stride;
            std::memcpy(record, original, head);
            // The last 8 bytes of each record are u and v in both formats: offset 28 in a 36-byte
            // ColorVertex and offset 24 in a 32-byte Vertex.
            std::memcpy(record + stride - 8, original + source.stride - 8, 8);
        }
    }
    Unlock();
    // Only a format-1 target turns white; SetColor returns at once for format 0.
    if (format != source.format) SetColor(Vector4(1, 1, 1, 1));
}

void VertexBuffer::SetColor(const Vector4& color) {
    if (format == VertexFormatVertex) return;
    std::uint32_t packed = PackColor(color);
    ColorVertex* records = LockColorVertices(0, vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) records[i].color = packed;
    Unlock();
}

Vector4& VertexBuffer::GetColor(Vector4& out, std::uint32_t index) {
    if (format == VertexFormatVertex) {
        out = Vector4(1, 1, 1, 1);
        return out;
    }
    std::uint32_t packed;
    // Byte 24 of a ColorVertex is its colour, just after position and normal.
    std::memcpy(&packed, vertices.get() + size_t(index) * stride + 24, sizeof packed);
    return UnpackColor(out, packed);
}

}  // namespace Brassmoth
