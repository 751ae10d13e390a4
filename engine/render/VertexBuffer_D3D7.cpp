/*
 * Specialises the vertex buffer for the Direct3D 7 render system. Colours pack into ARGB with each
 * component clamped and rounded to a byte. Copies take the render system of a source that is
 * itself a Direct3D 7 buffer. Every Lock and Unlock tells the device copy that the records may
 * have changed before the base class runs, and DeviceBufferForDraw hands the block, its byte size
 * and the lock state to that copy.
 */
#include "engine/render/VertexBuffer_D3D7.h"

namespace Brassmoth {

namespace {
// The source's render system: copies belong where their source does.
RenderSystem_D3D7* RenderSystemOf(const VertexBuffer& source) {
    // A source of any other class gives the copy a null render system.
    auto* made = dynamic_cast<const VertexBuffer_D3D7*>(&source);
    return made ? made->GetRenderSystem() : nullptr;
}

std::uint32_t PackComponent(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    // Adding 0.5 before truncating rounds to the nearest byte: 0.5 becomes 128.
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}
}  // namespace

VertexBuffer_D3D7::VertexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t format,
                                     std::uint32_t vertexCount)
    : VertexBuffer(creatorFlag, format, vertexCount), renderSystem(renderSystem) {}

VertexBuffer_D3D7::VertexBuffer_D3D7(bool creatorFlag, std::uint32_t format, const VertexBuffer& source)
    : VertexBuffer(creatorFlag, format, source), renderSystem(RenderSystemOf(source)) {}

VertexBuffer_D3D7::VertexBuffer_D3D7(const VertexBuffer& source)
    : VertexBuffer(source), renderSystem(RenderSystemOf(source)) {}

void* VertexBuffer_D3D7::Lock(std::uint32_t first, std::uint32_t count) {
    // Writes happen between Lock and Unlock, so both calls mark the device copy.
    deviceCopy.Written();
    return VertexBuffer::Lock(first, count);
}

void VertexBuffer_D3D7::Unlock() {
    deviceCopy.Written();
    VertexBuffer::Unlock();
}

Platform::D3D7::DeviceBuffer* VertexBuffer_D3D7::DeviceBufferForDraw(RenderSystem_D3D7& system) {
    // The size is stride times count; for example, 100 coloured records give 36 * 100 = 3600
    // bytes.
    return deviceCopy.ForDraw(system, GetMemory(), std::uint32_t(GetStride()) * GetVertexCount(), IsLocked());
}

std::uint32_t VertexBuffer_D3D7::PackColor(const Vector4& color) {
    return PackComponent(color.w) << 24 | PackComponent(color.x) << 16 | PackComponent(color.y) << 8 |
           PackComponent(color.z);
}

Vector4& VertexBuffer_D3D7::UnpackColor(Vector4& out, std::uint32_t packed) {
    // This is about 1/255, so a byte of 255 maps to 1.0.
    const float scale = 0.003921569f;
    out.x = float((packed >> 16) & 0xFF) * scale;
    out.y = float((packed >> 8) & 0xFF) * scale;
    out.z = float(packed & 0xFF) * scale;
    out.w = float((packed >> 24) & 0xFF) * scale;
    return out;
}

}  // namespace Brassmoth
