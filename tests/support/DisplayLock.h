#pragma once

namespace TestSupport {

// Test programs run in parallel on one virtual X server and share its pointer
// and keyboard focus. A test that warps the pointer, or depends on which
// window has the focus, holds this lock (an exclusive file lock per display)
// for its duration so that such tests do not disturb one another.
class DisplayLock {
public:
    DisplayLock();
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int descriptor;
};

}  // namespace TestSupport
