#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport {

// This test program started again to run the test now running, alone, with
// the variables given ("name=value"; an empty one is left out) in its
// environment, which tell the test the part it plays there; without the
// suite's time limit
// (MOSSGARDEN_TEST_SECONDS), under the test's own. Its standard output,
// GoogleTest's lines, goes nowhere. Not a fork of this process: a fork
// would copy what the process holds as it stands, the GL driver's
// connection to the X display (kept from its first use to the process's
// end), which the copy would then use as its own, and a lock another
// thread held (the watchdog's, an allocator's), which the copy would wait
// on for ever. Killed and collected when the test leaves before it ended.
class TestProgramAgain {
public:
    explicit TestProgramAgain(const std::vector<std::string>& variables);
    ~TestProgramAgain();
    TestProgramAgain(const TestProgramAgain&) = delete;
    TestProgramAgain& operator=(const TestProgramAgain&) = delete;

    // Its end, if it has come (and then its wait status in status).
    bool HasEnded(int& status);
    // Waits for its end; its wait status.
    int Wait();

    pid_t pid = -1;

private:
    bool collected = false;
    int status = 0;
};

}  // namespace TestSupport
