#pragma once

#include "engine/render/DeviceCopy.h"
#include "engine/render/VertexBuffer.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// A vertex buffer made by the Direct3D 7 render system; it packs colours in
// the device's ARGB order and keeps the device's copy of its vertices.
class VertexBuffer_D3D7 : public VertexBuffer {
public:
    VertexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount);
    VertexBuffer_D3D7(bool creatorFlag, std::uint32_t format, const VertexBuffer& source);
    explicit VertexBuffer_D3D7(const VertexBuffer& source);
    // As the form above: the copy has a block and a device copy of its own.
    VertexBuffer_D3D7(const VertexBuffer_D3D7& source) : VertexBuffer_D3D7(static_cast<const VertexBuffer&>(source)) {}

    // Each component clamped to 0..1 and rounded: alpha << 24 | red << 16 | green << 8 | blue.
    std::uint32_t PackColor(const Vector4& color) override;
    // Each byte times 1/255.
    Vector4& UnpackColor(Vector4& out, std::uint32_t packed) override;

    // Count the writes for the device copy, then as the base.
    void* Lock(std::uint32_t first, std::uint32_t count) override;
    void Unlock() override;

    RenderSystem_D3D7* GetRenderSystem() const { return renderSystem; }
    // The device buffer the render system draws the vertices from, or null
    // to draw them from memory (DeviceCopy.h).
    Platform::D3D7::DeviceBuffer* DeviceBufferForDraw(RenderSystem_D3D7& system);

private:
    RenderSystem_D3D7* renderSystem;
    DeviceCopy deviceCopy;
};

}  // namespace Brassmoth
