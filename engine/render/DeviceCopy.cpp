/*
 * Decides on each draw whether a block is drawn from a device buffer or from memory. It creates
 * and uploads the buffer only when a draw needs it, and registers it with the render system, which
 * must drop it before the device goes.
 */
#include "engine/render/DeviceCopy.h"

#include "engine/render/RenderSystem_D3D7.h"

namespace Brassmoth {

namespace D3D7 = Platform::D3D7;

DeviceCopy::~DeviceCopy() {
    if (keeper) keeper->DropDeviceCopy(this);
}

void DeviceCopy::ReleaseBuffer() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    device = nullptr;
    uploaded = false;
    keeper = nullptr;
}

D3D7::DeviceBuffer* DeviceCopy::ForDraw(RenderSystem_D3D7& system, const void* memory, std::uint32_t bytes,
                                        bool locked) {
    const bool changed = writes != writesAtLastDraw;
    writesAtLastDraw = writes;
    // Counts draws in a row that found new writes. A write before each of two draws running gives
    // 2 and drawing from memory, while one unwritten draw resets the count to 0.
    changedDraws = changed ? changedDraws + 1 : 0;
    if (locked || changedDraws >= 2 || !memory || bytes == 0) return nullptr;
    D3D7::Device* current = system.GetDevice();
    if (!current) return nullptr;
    if (current != device) {
        if (keeper) keeper->DropDeviceCopy(this);
        device = current;
        // A new device may accept buffers again, so an earlier refusal is forgotten.
        refused = false;
    }
    if (refused) return nullptr;
    if (!buffer) {
        if (D3D7::Failed(current->CreateBuffer(&buffer)) || !buffer) {
            buffer = nullptr;
            refused = true;
            return nullptr;
        }
        system.KeepDeviceCopy(this);
    }
    if (!uploaded || writes != writesUploaded) {
        const D3D7::Result r = buffer->Upload(memory, bytes);
        uploaded = D3D7::Succeeded(r);
        if (!uploaded) {
            // Reported once; the block is drawn from memory on this device.
            system.CheckResult("RenderSystem_D3D7::DrawIndexedPrimitive", r);
            refused = true;
            return nullptr;
        }
        writesUploaded = writes;
    }
    return buffer;
}

}  // namespace Brassmoth
