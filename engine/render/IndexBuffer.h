#pragma once

// An index buffer: u16 indices for fewer than 65536 slots, u32 from 65536 on,
// in system memory, owned by its drawable and filled through Lock/Unlock or
// SetIndices. It keeps the smallest index and the vertex span of the indices
// in use, recomputed lazily after any Lock or a SetIndexCount that changes
// the count. Lock does not check its range. Made by the render system's factories; the caller owns it.

#include <cstdint>
#include <vector>

namespace Brassmoth {

class IndexBuffer {
public:
    // Capacity and index count := indexCount; a zero-filled block.
    IndexBuffer(bool creatorFlag, std::uint32_t indexCount);
    // Width, capacity, count and range of the source; a new zero-filled block.
    IndexBuffer(bool creatorFlag, const IndexBuffer& source);
    explicit IndexBuffer(const IndexBuffer& source);
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    virtual ~IndexBuffer();

    // The memory of index `first`; marks the range stale.
    virtual void* Lock(std::uint32_t first, std::uint32_t count);
    virtual void Unlock();
    // Called by the render system before every draw of the buffer.
    virtual void Restore();

    // The factories' copy: every slot of the source (of the same width and
    // capacity), byte for byte.
    void CopyFrom(const IndexBuffer& source);
    // Copies count values, each cut to its low 16 bits in a u16 buffer.
    void SetIndices(std::uint32_t first, std::uint32_t count, const std::uint32_t* source);
    void SetIndexCount(std::uint32_t count);
    std::uint32_t GetMinIndex();
    std::uint32_t GetVertexSpan();

    bool GetCreatorFlag() const { return creatorFlag != 0; }
    bool IsWide() const { return wide != 0; }
    std::uint32_t GetIndexSize() const { return indexSize; }
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetIndexCount() const { return indexCount; }
    bool IsLocked() const { return locked; }
    std::uint32_t GetLockFirst() const { return lockFirst; }
    std::uint32_t GetLockCount() const { return lockCount; }
    // The whole block, for the render system's draw.
    const std::uint8_t* GetMemory() const { return indices.data(); }

protected:
    std::uint8_t* Memory() { return indices.data(); }

private:
    void RecomputeRange();

    std::uint32_t creatorFlag;
    std::uint32_t wide;
    std::uint32_t indexSize;
    std::uint32_t capacity;
    std::uint32_t indexCount;
    std::vector<std::uint8_t> indices;
    bool locked = false;
    std::uint32_t lockFirst = 0;
    std::uint32_t lockCount = 0;
    bool rangeStale = true;
    // The range was measured from this block while unlocked, and nothing
    // was locked since (a copy starts with its source's range and a
    // zero-filled block).
    bool rangeMeasured = false;
    std::uint32_t minIndex = 0;
    std::uint32_t vertexSpan = 0;
};

}  // namespace Brassmoth
