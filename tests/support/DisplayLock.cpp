#include "tests/support/DisplayLock.h"

#include "platform/WindowTestHooks.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// The process's one descriptor of the lock file and how often it is held:
// flock on a second descriptor of the same file would wait for the first.
int descriptor = -1;
int depth = 0;

}  // namespace

DisplayLock::DisplayLock() {
    if (depth++ > 0)
        return;
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/mossgarden-display";
    for (const char* c = display ? display : ""; *c; ++c)
        name += (*c == '/' ? '_' : *c);
    name += ".lock";
    descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        flock(descriptor, LOCK_EX);
    // The pointer stays where the last test on this display left it, maybe
    // over a control of this test's window, which would show it hovered:
    // each test starts with the pointer in the screen's far corner (the
    // server keeps it on the screen), outside the windows tests open.
    Platform::MovePointerAsAnotherClient(1 << 15, 1 << 15);
}

DisplayLock::~DisplayLock() {
    if (--depth > 0)
        return;
    if (descriptor >= 0) {
        flock(descriptor, LOCK_UN);
        close(descriptor);
        descriptor = -1;
    }
}

}  // namespace TestSupport
