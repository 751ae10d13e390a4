// A library that loads the leak probe, has it leak when asked and closes it,
// as libGL does with Mesa's driver. Its dlclose is bound by the dynamic
// linker, not by the program's link: it reaches the test program's own
// (tests/support/KeepLoaded.cpp) only while the program exports it.

#include <dlfcn.h>

// dlclose's result, or -1 when the probe did not open.
extern "C" __attribute__((visibility("default"))) int LeakProbeOpenAndClose(const char* path, bool leak) {
    void* probe = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!probe)
        return -1;
    if (leak)
        reinterpret_cast<void (*)()>(dlsym(probe, "LeakProbeLeak"))();
    return dlclose(probe);
}
