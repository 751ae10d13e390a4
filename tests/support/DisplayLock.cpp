#include "tests/support/DisplayLock.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace TestSupport {

DisplayLock::DisplayLock() {
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/mossgarden-display";
    for (const char* c = display ? display : ""; *c; ++c)
        name += (*c == '/' ? '_' : *c);
    name += ".lock";
    descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        flock(descriptor, LOCK_EX);
}

DisplayLock::~DisplayLock() {
    if (descriptor >= 0) {
        flock(descriptor, LOCK_UN);
        close(descriptor);
    }
}

}  // namespace TestSupport
