#include "engine/render/VertexBuffer.h"

#include <cstring>

namespace Brassmoth {

VertexBuffer::VertexBuffer(bool creatorFlag, uint32_t format, uint32_t vertexCount)
    : creatorFlag(creatorFlag ? 1 : 0),
      format(format),
      stride(StrideOf(format)),
      vertexCount(vertexCount),
      vertices(size_t(stride) * vertexCount, 0) {}

VertexBuffer::VertexBuffer(bool creatorFlag, uint32_t format, const VertexBuffer& source)
    : VertexBuffer(creatorFlag, format, source.vertexCount) {}

VertexBuffer::VertexBuffer(const VertexBuffer& source)
    : VertexBuffer(source.creatorFlag != 0, source.format, source.vertexCount) {}

VertexBuffer::~VertexBuffer() = default;

void VertexBuffer::Unlock() { locked = false; }

void VertexBuffer::Restore() {}

void* VertexBuffer::Lock(uint32_t first, uint32_t count) {
    locked = true;
    lockFirst = first;
    lockCount = count;
    return vertices.data() + size_t(first) * stride;
}

void VertexBuffer::SetColor(const Vector4& color) {
    if (format == VertexFormatVertex) return;
    uint32_t packed = PackColor(color);
    ColorVertex* records = LockColorVertices(0, vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) records[i].color = packed;
    Unlock();
}

Vector4& VertexBuffer::GetColor(Vector4& out, uint32_t index) {
    if (format == VertexFormatVertex) {
        out = Vector4(1, 1, 1, 1);
        return out;
    }
    uint32_t packed;
    std::memcpy(&packed, vertices.data() + size_t(index) * stride + 24, sizeof packed);
    return UnpackColor(out, packed);
}

}  // namespace Brassmoth
