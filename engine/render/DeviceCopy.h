#pragma once

// The device's copy of one vertex or index block: a device buffer
// (platform/D3D7.h) the render system draws from instead of handing the
// block to the device from memory at every draw.
//
// Contract:
// - The owning buffer counts its writes (every Lock and Unlock); the copy is
//   uploaded on the drawing thread at the first draw after a write, never
//   from a loading thread, and again at the first draw after a device reset.
// - A block that is locked while drawn, or was written before each of its
//   last two draws (text, sprites, particles, animated models), is drawn
//   from memory: an upload per frame would cost what handing it over does.
// - The render system keeps every copy that holds a device buffer and drops
//   them all before its device goes (RenderSystem_D3D7::ReleaseDevice).

#include <cstdint>

#include "platform/D3D7.h"

namespace Brassmoth {

class RenderSystem_D3D7;

class DeviceCopy {
public:
    DeviceCopy() = default;
    DeviceCopy(const DeviceCopy&) = delete;
    DeviceCopy& operator=(const DeviceCopy&) = delete;
    ~DeviceCopy();

    void Written() { ++writes; }
    // The device buffer that holds the block's current `bytes` bytes,
    // uploaded first when needed; null: draw the block from memory.
    Platform::D3D7::DeviceBuffer* ForDraw(RenderSystem_D3D7& system, const void* memory, std::uint32_t bytes,
                                          bool locked);

private:
    friend class RenderSystem_D3D7;
    // The render system's side, under its lock: the device buffer goes.
    void ReleaseBuffer();

    RenderSystem_D3D7* keeper = nullptr;  // the render system that keeps the copy, while it does
    Platform::D3D7::DeviceBuffer* buffer = nullptr;
    const Platform::D3D7::Device* device = nullptr;  // the device the buffer was asked of
    bool refused = false;   // that device keeps no buffers
    bool uploaded = false;  // the buffer holds the block as of writesUploaded
    std::uint32_t writes = 0;
    std::uint32_t writesAtLastDraw = 0;
    std::uint32_t writesUploaded = 0;
    std::uint32_t changedDraws = 0;  // draws in a row that found the block written
};

}  // namespace Brassmoth
