#include "engine/render/IndexBuffer.h"

#include <cstring>

namespace Brassmoth {

namespace {
// From this many slots on, indices are 32-bit.
constexpr uint32_t WideIndexThreshold = 65536;
}  // namespace

IndexBuffer::IndexBuffer(bool creatorFlag, uint32_t indexCount)
    : creatorFlag(creatorFlag ? 1 : 0),
      wide(indexCount >= WideIndexThreshold ? 1 : 0),
      indexSize(indexCount >= WideIndexThreshold ? 4 : 2),
      capacity(indexCount),
      indexCount(indexCount),
      indices(size_t(indexSize) * indexCount, 0) {}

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

IndexBuffer::IndexBuffer(const IndexBuffer& source) : IndexBuffer(source.creatorFlag != 0, source) {}

IndexBuffer::~IndexBuffer() = default;

void IndexBuffer::CopyFrom(const IndexBuffer& source) {
    if (source.indexSize != indexSize || capacity == 0) return;
    const uint32_t count = capacity < source.capacity ? capacity : source.capacity;
    std::memcpy(Lock(0, capacity), source.indices.data(), size_t(count) * indexSize);
    Unlock();
}

void* IndexBuffer::Lock(uint32_t first, uint32_t count) {
    locked = true;
    lockFirst = first;
    lockCount = count;
    rangeStale = true;
    return indices.data() + size_t(first) * indexSize;
}

void IndexBuffer::Unlock() { locked = false; }

void IndexBuffer::Restore() {}

void IndexBuffer::SetIndices(uint32_t first, uint32_t count, const uint32_t* source) {
    void* memory = Lock(first, count);
    if (wide) {
        std::memcpy(memory, source, size_t(count) * 4);
    } else {
        uint16_t* target = static_cast<uint16_t*>(memory);
        for (uint32_t i = 0; i < count; ++i) target[i] = static_cast<uint16_t>(source[i]);
    }
    Unlock();
}

void IndexBuffer::SetIndexCount(uint32_t count) {
    indexCount = count;
    rangeStale = true;
}

uint32_t IndexBuffer::GetMinIndex() {
    if (rangeStale) RecomputeRange();
    return minIndex;
}

uint32_t IndexBuffer::GetVertexSpan() {
    if (rangeStale) RecomputeRange();
    return vertexSpan;
}

void IndexBuffer::RecomputeRange() {
    rangeStale = false;
    // Never scan past the slots that exist, whatever count was set.
    uint32_t count = indexCount < capacity ? indexCount : capacity;
    if (count == 0) {
        minIndex = 0;
        vertexSpan = 0;
        return;
    }
    uint32_t smallest = UINT32_MAX;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value;
        if (wide) {
            std::memcpy(&value, indices.data() + size_t(i) * 4, 4);
        } else {
            uint16_t narrow;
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
