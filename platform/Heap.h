#pragma once

// The C library's heap. Freed memory stays resident in the heap's arenas
// until it is used again; after a load that freed much more than it keeps
// (decoded pictures, file buffers, a worker thread's arena) it can be handed
// back to the system. Any thread; the C library serialises it with malloc.

namespace Platform {

// Returns the whole pages of freed heap memory in every arena to the system,
// not only the free space at each arena's top. A walk over the free lists:
// call it after a load, not every frame.
void ReturnFreedHeapPages();

}  // namespace Platform
