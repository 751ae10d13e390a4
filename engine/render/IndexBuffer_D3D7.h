#pragma once

#include "engine/render/DeviceCopy.h"
#include "engine/render/IndexBuffer.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// An index buffer made by the Direct3D 7 render system; it keeps the
// device's copy of its indices.
class IndexBuffer_D3D7 : public IndexBuffer {
public:
    IndexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t indexCount);
    IndexBuffer_D3D7(bool creatorFlag, const IndexBuffer& source);
    explicit IndexBuffer_D3D7(const IndexBuffer& source);
    // As the form above: the copy has a block and a device copy of its own.
    IndexBuffer_D3D7(const IndexBuffer_D3D7& source) : IndexBuffer_D3D7(static_cast<const IndexBuffer&>(source)) {}

    // Count the writes for the device copy, then as the base.
    void* Lock(std::uint32_t first, std::uint32_t count) override;
    void Unlock() override;

    RenderSystem_D3D7* GetRenderSystem() const { return renderSystem; }
    // The device buffer the render system draws the indices from, or null
    // to draw them from memory (DeviceCopy.h).
    Platform::D3D7::DeviceBuffer* DeviceBufferForDraw(RenderSystem_D3D7& system);

private:
    RenderSystem_D3D7* renderSystem;
    DeviceCopy deviceCopy;
};

}  // namespace Brassmoth
