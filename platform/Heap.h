#pragma once

// The C library's heap. Freed memory stays resident in the heap's arenas
// until it is used again; after a load that freed much more than it keeps
// (decoded pictures, file buffers, a worker thread's arena) it can be handed
// back to the system. Any thread; the C library serialises it with malloc.

namespace Platform {

// Every thread allocates from the one main heap. With an arena per thread, a
// block a worker made and another thread frees (a loader's texture store,
// freed once it is uploaded) goes back to the worker's arena, where no one
// asks for it again and its pages stay resident. Call it before the program
// starts any thread; the threads that allocate much (loaders) run while the
// main thread mostly waits.
void UseOneHeapArena();

// Keeps freed memory in the heap for later blocks: large blocks come from
// the heap instead of a mapping of their own, and the heap's free top is not
// handed back when blocks are freed. Every page the heap takes fresh from the
// system costs a page fault on its first write (tens of microseconds each on
// a virtual machine), and the start-up and the loads free large blocks (file
// buffers, decoded pictures, staging surfaces, the shader compiler's work)
// just before they ask for the next ones. Meant for the start-up and the
// loads: ReturnFreedHeapMemoryPromptly ends it.
void KeepFreedHeapMemory();

// Undoes KeepFreedHeapMemory: large blocks get mappings of their own again,
// returned to the system when they are freed, and a large free top of the
// heap is handed back. During play, blocks freed once (texture stores after
// their upload) would otherwise stay resident.
void ReturnFreedHeapMemoryPromptly();

// Returns the whole pages of freed heap memory in every arena to the system,
// not only the free space at each arena's top. A walk over the free lists:
// call it after a load, not every frame.
void ReturnFreedHeapPages();

}  // namespace Platform
