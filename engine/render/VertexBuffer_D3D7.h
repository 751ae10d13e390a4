#pragma once

#include "engine/render/VertexBuffer.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// A vertex buffer made by the Direct3D 7 render system; it packs colours in
// the device's ARGB order.
class VertexBuffer_D3D7 : public VertexBuffer {
public:
    VertexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount);
    VertexBuffer_D3D7(bool creatorFlag, std::uint32_t format, const VertexBuffer& source);
    explicit VertexBuffer_D3D7(const VertexBuffer& source);

    // Each component clamped to 0..1 and rounded: alpha << 24 | red << 16 | green << 8 | blue.
    std::uint32_t PackColor(const Vector4& color) override;
    // Each byte times 1/255.
    Vector4& UnpackColor(Vector4& out, std::uint32_t packed) override;

    RenderSystem_D3D7* GetRenderSystem() const { return renderSystem; }

private:
    RenderSystem_D3D7* renderSystem;
};

}  // namespace Brassmoth
