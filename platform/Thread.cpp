/*
 * Runs a body once on a new thread and keeps what it throws until Join hands it back. Start
 * creates the object before the thread, so that Run can write the error and the ended flag into
 * it.
 */
#include "platform/Thread.h"

#include <system_error>
#include <utility>

namespace Platform {

namespace {

std::atomic<bool> startFails{false};

}  // namespace

std::unique_ptr<Thread> Thread::Start(std::function<void()> body) {
    if (startFails.load())
        return nullptr;
    std::unique_ptr<Thread> started(new Thread);
    Thread* self = started.get();
    try {
        // The lambda holds a raw self, not the unique_ptr; the object outlives the thread because
        // the destructor joins it.
        self->thread = std::thread([self, body = std::move(body)] { self->Run(body); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return started;
}

Thread::~Thread() {
    if (thread.joinable())
        thread.join();
}

std::exception_ptr Thread::Join() {
    if (thread.joinable())
        thread.join();
    return std::exchange(error, nullptr);
}

void Thread::Run(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        error = std::current_exception();
    }
    // Set only after error is stored, so ended is the body's last act.
    ended.store(true, std::memory_order_release);
}

void SetThreadStartFails(bool fails) {
    startFails.store(fails);
}

}  // namespace Platform
