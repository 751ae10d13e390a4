#pragma once

// The C library's heap. Freed memory stays resident in the heap's arenas
// until it is used again; after a load that freed much more than it keeps
// (decoded pictures, file buffers, a worker thread's arena) it can be handed
// back to the system. Any thread; the C library serialises it with malloc.

namespace Platform {

// Keeps freed memory in the heap for later blocks: large blocks come from
// the heap instead of a mapping of their own, and the heap's free top is not
// handed back when blocks are freed. Every page the heap takes fresh from the
// system costs a page fault on its first write (tens of microseconds each on
// a virtual machine), and the start-up and the loads free large blocks (file
// buffers, decoded pictures, staging surfaces, the shader compiler's work)
// just before they ask for the next ones. ReturnFreedHeapPages after a load
// still hands back what is left free.
void KeepFreedHeapMemory();

// Returns the whole pages of freed heap memory in every arena to the system,
// not only the free space at each arena's top. A walk over the free lists:
// call it after a load, not every frame.
void ReturnFreedHeapPages();

}  // namespace Platform
