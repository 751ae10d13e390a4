#include "platform/Heap.h"

#include <malloc.h>

namespace Platform {

void ReturnFreedHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform
