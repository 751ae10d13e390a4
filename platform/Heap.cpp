#include "platform/Heap.h"

#include <malloc.h>

namespace Platform {

namespace {

// The largest block glibc lets the heap serve instead of a mapping of its own
// (its upper bound for the mapping threshold on 64-bit systems).
constexpr int LargestHeapBlock = 32 * 1024 * 1024;
// Free memory at the heap's top is kept up to this much.
constexpr int KeptFreeTop = 1024 * 1024 * 1024;
// glibc's own starting figures for both thresholds: blocks from this size on
// get a mapping of their own, and a free top past it is handed back.
constexpr int PromptReturnSize = 128 * 1024;

}  // namespace

void UseOneHeapArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void KeepFreedHeapMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, KeptFreeTop);
#endif
}

void ReturnFreedHeapMemoryPromptly() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, PromptReturnSize);
    mallopt(M_TRIM_THRESHOLD, PromptReturnSize);
#endif
}

void ReturnFreedHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform
