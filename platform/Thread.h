#pragma once

// Worker threads. A started thread runs its body once; whatever the body
// throws (of any type) is caught on the thread and kept, and Join hands it to
// the joining thread, so an error raised on a worker is rethrown where the
// program can handle it. The "ended" flag is set (release) as the body's last
// act and can be polled (acquire) without waiting: it stands for a wait of no
// time on the thread.
//
// Ownership: every thread is joined before its Thread object dies (the
// destructor joins one that nobody joined and drops its error); nothing is
// detached. Start, Join and the destructor belong to the owning thread;
// HasEnded may be called from anywhere.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace Platform {

class Thread {
public:
    // Starts body on a new thread; none when the system cannot make one.
    static std::unique_ptr<Thread> Start(std::function<void()> body);

    // Joins the thread when it was not joined; its error is dropped.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The body has returned or thrown.
    bool HasEnded() const { return ended.load(std::memory_order_acquire); }
    // Waits for the body to end and gives what it threw (none when it
    // returned). A second call gives none.
    std::exception_ptr Join();

private:
    Thread() = default;
    void Run(const std::function<void()>& body);

    std::thread thread;
    std::atomic<bool> ended{false};
    std::exception_ptr error;
};

// Tests only: while set, every Start fails as when the system has no thread
// left to give, so the callers' fall-backs can be exercised.
void SetThreadStartFails(bool fails);

}  // namespace Platform
