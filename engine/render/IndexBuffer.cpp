/*
 * Keeps the indices as raw bytes, two or four per slot depending on capacity, in one vector sized
 * width times capacity. Writes go through Lock and Unlock, directly or through SetIndices and
 * CopyFrom. Every Lock marks the cached smallest index and vertex span stale. GetMinIndex and
 * GetVertexSpan rescan the first indexCount slots, capped at capacity, only when the cache is
 * stale. The rangeMeasured flag lets a SetIndexCount that repeats the current count keep a range
 * measured while unlocked.
 */
#include "engine/render/IndexBuffer.h"

#include <cstring>

namespace Brassmoth {

namespace {
// From this many slots on, indices are 32-bit.
constexpr std::uint32_t WideIndexThreshold = 65536;
}  // namespace

// Width follows the slot count: 65535 slots give 2-byte indices and 65536 give 4-byte ones. The
// block starts zeroed, so a non-empty new buffer first reports a smallest index of 0 and a span of
// 1.
IndexBuffer::IndexBuffer(bool creatorFlag, std::uint32_t indexCount)
    : creatorFlag(creatorFlag ? 1 : 0),
      wide(indexCount >= WideIndexThreshold ? 1 : 0),
      indexSize(indexCount >= WideIndexThreshold ? 4 : 2),
      capacity(indexCount),
      indexCount(indexCount),
      indices(size_t(indexSize) * indexCount, 0) {}

// Only the shape and the cached range come from the source; the bytes stay zero until CopyFrom
// fills them. rangeMeasured is left false, so any SetIndexCount on the copy marks its range stale.
IndexBuffer::IndexBuffer(bool creatorFlag, const IndexBuffer& source)
    : creatorFlag(creatorFlag ? 1 : 0),
      wide(source.wide),
      indexSize(source.indexSize),
      capacity(source.capacity),
      indexCount(source.indexCount),
      indices(size_t(indexSize) * capacity, 0),
      rangeStale(source.rangeStale),
      minIndex(source.minIndex),
      vertexSpan(source.vertexSpan) {}

// The copy keeps the source's creator flag.
IndexBuffer::IndexBuffer(const IndexBuffer& source) : IndexBuffer(source.creatorFlag != 0, source) {}

IndexBuffer::~IndexBuffer() = default;

void IndexBuffer::CopyFrom(const IndexBuffer& source) {
    // A width mismatch or an empty buffer copies nothing.
    if (source.indexSize != indexSize || capacity == 0) return;
    // Copies the smaller of the two capacities, in slots.
    const std::uint32_t count = capacity < source.capacity ? capacity : source.capacity;
    // Lock is virtual, so a derived buffer also sees this write; it spans the whole capacity, so
    // the range is marked stale.
    std::memcpy(Lock(0, capacity), source.indices.data(), size_t(count) * indexSize);
    Unlock();
}

// The range is only recorded for GetLockFirst and GetLockCount; the pointer is the block start
// plus first times indexSize. For example, first 10 in a 2-byte buffer is byte 20.
void* IndexBuffer::Lock(std::uint32_t first, std::uint32_t count) {
    locked = true;
    lockFirst = first;
    lockCount = count;
    rangeStale = true;
    // Any later SetIndexCount must invalidate the range again, because the memory handed out may
    // be rewritten.
    rangeMeasured = false;
    return indices.data() + size_t(first) * indexSize;
}

void IndexBuffer::Unlock() { locked = false; }

// The indices live in system memory, so there is nothing to restore here.
void IndexBuffer::Restore() {}

// Assumes source holds count values and first plus count fits the capacity. A narrow buffer keeps
// the low 16 bits, so 70000 is stored as 4464.
void IndexBuffer::SetIndices(std::uint32_t first, std::uint32_t count, const std::uint32_t* source) {
    void* memory = Lock(first, count);
    if (wide) {
        std::memcpy(memory, source, size_t(count) * 4);
    } else {
        std::uint16_t* target = static_cast<std::uint16_t*>(memory);
        for (std::uint32_t i = 0; i < count; ++i) target[i] = static_cast<std::uint16_t>(source[i]);
    }
    Unlock();
}

void IndexBuffer::SetIndexCount(std::uint32_t count) {
    // A sprite group sets its count every frame, mostly to the one it had:
    // a range measured from these indices, not locked since, still holds.
    if (count != indexCount || !rangeMeasured)
        rangeStale = true;
    // The count may exceed the capacity; range scans and draws clamp it to the capacity.
    indexCount = count;
}

std::uint32_t IndexBuffer::GetMinIndex() {
    if (rangeStale) RecomputeRange();
    return minIndex;
}

std::uint32_t IndexBuffer::GetVertexSpan() {
    if (rangeStale) RecomputeRange();
    return vertexSpan;
}

// Scans the first indexCount slots, capped at capacity. For indices {5, 3, 9} it gives a smallest
// index of 3 and a span of 9 − 3 + 1 = 7.
void IndexBuffer::RecomputeRange() {
    rangeStale = false;
    // Measured while locked, the indices may still change under it.
    rangeMeasured = !locked;
    // Never scan past the slots that exist, whatever count was set.
    std::uint32_t count = indexCount < capacity ? indexCount : capacity;
    // No indices in use: both values are zero.
    if (count == 0) {
        minIndex = 0;
        vertexSpan = 0;
        return;
    }
    std::uint32_t smallest = UINT32_MAX;
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value;
        // Reading through memcpy needs no alignment of the byte block.
        if (wide) {
            std::memcpy(&value, indices.data() + size_t(i) * 4, 4);
        } else {
            std::uint16_t narrow;
            std::memcpy(&narrow, indices.data() + size_t(i) * 2, 2);
            value = narrow;
        }
        if (value < smallest) smallest = value;
        if (value > largest) largest = value;
    }
    minIndex = smallest;
    vertexSpan = largest - smallest + 1;
}

}  // namespace Brassmoth
