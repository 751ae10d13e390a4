#include "platform/Heap.h"

#include <malloc.h>

namespace Platform {

namespace {

// The largest block glibc lets the heap serve instead of a mapping of its own
// (its upper bound for the mapping threshold on 64-bit systems).
constexpr int LargestHeapBlock = 32 * 1024 * 1024;
// Free memory at the heap's top is kept up to this much.
constexpr int KeptFreeTop = 1024 * 1024 * 1024;

}  // namespace

void KeepFreedHeapMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, KeptFreeTop);
#endif
}

void ReturnFreedHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform
