/*
 * Adds to the system-memory index buffer a render system pointer and a DeviceCopy. Every Lock and
 * Unlock reports a write to the DeviceCopy before the base behaviour runs. DeviceBufferForDraw
 * passes the memory, its byte size and the lock state to the DeviceCopy when the render system
 * draws.
 */
#include "engine/render/IndexBuffer_D3D7.h"

namespace Brassmoth {

namespace {
// The source's render system: copies belong where their source does.
RenderSystem_D3D7* RenderSystemOf(const IndexBuffer& source) {
    // A source that is not a Direct3D 7 buffer gives a null render system.
    auto* made = dynamic_cast<const IndexBuffer_D3D7*>(&source);
    return made ? made->GetRenderSystem() : nullptr;
}
}  // namespace

IndexBuffer_D3D7::IndexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t indexCount)
    : IndexBuffer(creatorFlag, indexCount), renderSystem(renderSystem) {}

IndexBuffer_D3D7::IndexBuffer_D3D7(bool creatorFlag, const IndexBuffer& source)
    : IndexBuffer(creatorFlag, source), renderSystem(RenderSystemOf(source)) {}

IndexBuffer_D3D7::IndexBuffer_D3D7(const IndexBuffer& source)
    : IndexBuffer(source), renderSystem(RenderSystemOf(source)) {}

void* IndexBuffer_D3D7::Lock(std::uint32_t first, std::uint32_t count) {
    // Each Lock and each Unlock counts as a write.
    deviceCopy.Written();
    return IndexBuffer::Lock(first, count);
}

void IndexBuffer_D3D7::Unlock() {
    deviceCopy.Written();
    IndexBuffer::Unlock();
}

Platform::D3D7::DeviceBuffer* IndexBuffer_D3D7::DeviceBufferForDraw(RenderSystem_D3D7& system) {
    // The size covers the whole capacity, not the index count: 100 narrow slots give 200 bytes.
    return deviceCopy.ForDraw(system, GetMemory(), GetIndexSize() * GetCapacity(), IsLocked());
}

}  // namespace Brassmoth
