#include "tests/support/DisplayLock.h"

#include "platform/WindowTestHooks.h"

#include <cerrno>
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

// Names the display's lock file in a program started to play a part of a
// test that holds the lock.
const char* const HeldVariable = "MOSSGARDEN_DISPLAY_LOCK_HELD";

std::string LockFile() {
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/mossgarden-display";
    for (const char* c = display ? display : ""; *c; ++c)
        name += (*c == '/' ? '_' : *c);
    return name + ".lock";
}

// Held here, or by the process that started this one for its test.
bool Held() {
    if (depth > 0)
        return true;
    const char* held = std::getenv(HeldVariable);
    return held != nullptr && held == LockFile();
}

// A descriptor of the lock file taken as asked (LOCK_EX, LOCK_SH), or -1.
int Take(int operation) {
    const int taken = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (taken >= 0)
        while (flock(taken, operation) != 0 && errno == EINTR) {
        }
    return taken;
}

}  // namespace

DisplayLock::DisplayLock() {
    const bool held = Held();
    ++depth;
    if (held)
        return;
    descriptor = Take(LOCK_EX);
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

std::string DisplayLock::HandedDown() {
    return Held() ? std::string(HeldVariable) + "=" + LockFile() : std::string();
}

void GateFocusOnTheDisplayLock() {
    Platform::SetFocusGate([](const std::function<void()>& step) {
        if (Held()) {
            step();
            return;
        }
        const int shared = Take(LOCK_SH);
        step();
        if (shared >= 0)
            close(shared);
    });
}

}  // namespace TestSupport
