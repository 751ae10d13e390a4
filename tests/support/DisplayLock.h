#pragma once

#include <string>

namespace TestSupport {

// The X pointer and the keyboard focus belong to the X server, not to a
// window. scripts/test.sh gives every test a server of its own; run by hand,
// test programs share one server. A test that warps the pointer, or depends
// on which window has the focus, holds this lock (an exclusive file lock per
// display) for its duration so that such tests do not disturb one another.
// Held again in the same process (a test inside a fixture that holds it), it
// only counts. Taken, it moves the pointer to the screen's far corner.
class DisplayLock {
public:
    DisplayLock();
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

    // The variable ("name=value") that makes the lock count as held in a
    // program this process starts to play a part of its test
    // (tests/support/TestProgramAgain.h); empty while the lock is not held.
    static std::string HandedDown();
};

// Showing a window takes the focus where no window manager runs, as
// SetFocus does: in every test program (its main sets the gate,
// Platform::SetFocusGate) the window layer's steps that take the focus wait
// while another process holds the lock, and hold it shared for their length.
void GateFocusOnTheDisplayLock();

}  // namespace TestSupport
