// A shared object the leak check's tests load, leak from and close, as libGL
// does with Mesa's driver.

#include <cstdlib>

namespace {
void* volatile held = nullptr;
}

extern "C" __attribute__((visibility("default"))) void LeakProbeLeak() {
    held = std::malloc(128);
    held = nullptr;
}
