// The test programs' main: GoogleTest's own, and a watchdog for a process
// that runs a whole suite (tests/support/run_suite.sh). There CTest's time
// limit covers the suite, so the process itself holds each test to its own
// limit: MOSSGARDEN_TEST_SECONDS, read at start. A test still running past
// it is named on standard error and the process aborts, as a test that
// overruns CTest's limit on its own is stopped. Without the variable (a test
// run alone, under CTest's limit) there is no watchdog.
//
// A death test runs its statement in a child process. GoogleTest's default
// forks this process as it stands, and a fork of a process with a second
// thread (the watchdog, or a thread an earlier test of the suite left) can
// take a lock that thread held and wait on it for ever. The child is made
// by starting the program again instead ("threadsafe").
//
// Test programs run by hand share one display: the window layer's steps
// that take the focus wait while a test elsewhere holds the display
// (tests/support/DisplayLock.h).

#include "tests/support/DisplayLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit TestWatchdog(std::chrono::seconds limit) : limit(limit), thread([this] { Watch(); }) {}
    ~TestWatchdog() override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            running = std::string(test.test_suite_name()) + "." + test.name();
            deadline = std::chrono::steady_clock::now() + limit;
            ++started;
        }
        changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            running.clear();
        }
        changed.notify_all();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> hold(mutex);
        while (!stopping) {
            if (running.empty()) {
                changed.wait(hold);
                continue;
            }
            // The test is told apart by its number, not a copy of its name:
            // while a test runs the watchdog allocates nothing, which a test
            // counting the process's allocations would see.
            const std::uint64_t test = started;
            if (changed.wait_until(hold, deadline) == std::cv_status::timeout && started == test &&
                !running.empty() && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "%s ran longer than its %lld s; the process is stopped\n", running.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    std::uint64_t started = 0;
    std::chrono::steady_clock::time_point deadline;
    bool stopping = false;
    std::thread thread;
};

}  // namespace

int main(int argc, char** argv) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::GateFocusOnTheDisplayLock();
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* seconds = std::getenv("MOSSGARDEN_TEST_SECONDS")) {
        const long limit = std::strtol(seconds, nullptr, 10);
        if (limit > 0)
            ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(std::chrono::seconds(limit)));
    }
    return RUN_ALL_TESTS();
}
