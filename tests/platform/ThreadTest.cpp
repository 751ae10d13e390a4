/*
 * Checks Thread, which runs a body on a new thread. Start returns the thread, or null when
 * starting fails. HasEnded asks, without waiting, whether the body has finished. Join waits and
 * hands back whatever the body threw as an exception_ptr, or null when it returned. The tests
 * cover exceptions of either kind crossing threads, the error being handed over only once,
 * destruction waiting for the body, and the SetThreadStartFails hook.
 */
#include "platform/Thread.h"

#include "engine/Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Platform::Thread;

TEST(ThreadTest, RunsTheBodyOnAnotherThreadAndJoinsIt) {
    std::thread::id bodyThread;
    std::unique_ptr<Thread> thread = Thread::Start([&] { bodyThread = std::this_thread::get_id(); });
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Join(), nullptr) << "a body that returns leaves no error";
    EXPECT_TRUE(thread->HasEnded());
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    // A default id would mean the body never ran.
    EXPECT_NE(bodyThread, std::thread::id());
}

// The engine's errors do not derive from std::exception; both kinds cross.
TEST(ThreadTest, WhatTheBodyThrowsIsRethrownByTheJoiner) {
    // Two threads run at once, and each keeps its own error.
    std::unique_ptr<Thread> fatal = Thread::Start([] { throw Brassmoth::FatalError("Board broken"); });
    std::unique_ptr<Thread> library = Thread::Start([] { throw std::runtime_error("library"); });
    ASSERT_NE(fatal, nullptr);
    ASSERT_NE(library, nullptr);

    std::exception_ptr error = fatal->Join();
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const Brassmoth::FatalError& caught) {
        EXPECT_EQ(caught.GetMessage(), "Board broken");
    }
    // A second Join gives null because the first one took the error.
    EXPECT_EQ(fatal->Join(), nullptr) << "the error is handed over once";
    EXPECT_THROW(std::rethrow_exception(library->Join()), std::runtime_error);
}

TEST(ThreadTest, EndedIsSeenWithoutWaitingOnlyOnceTheBodyIsDone) {
    std::atomic<bool> release{false};
    std::unique_ptr<Thread> thread = Thread::Start([&] {
        while (!release.load())
            std::this_thread::yield();
    });
    ASSERT_NE(thread, nullptr);
    // The body spins until released, so HasEnded cannot be true yet.
    EXPECT_FALSE(thread->HasEnded());
    release.store(true);
    while (!thread->HasEnded())
        std::this_thread::yield();
    EXPECT_EQ(thread->Join(), nullptr);
}

TEST(ThreadTest, DestroyingAThreadWaitsForItsBody) {
    std::atomic<bool> finished{false};
    {
        std::unique_ptr<Thread> thread = Thread::Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished.store(true);
            // This error is never joined: the destructor waits for the body and drops the error,
            // and the test goes on.
            throw Brassmoth::FileError("dropped");
        });
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_TRUE(finished.load()) << "nothing is detached";
}

TEST(ThreadTest, AFailedStartGivesNoneAndRunsNothing) {
    bool ran = false;
    // The hook is on for exactly one Start; turning it off lets the next Start succeed and run its
    // body.
    Platform::SetThreadStartFails(true);
    std::unique_ptr<Thread> thread = Thread::Start([&] { ran = true; });
    Platform::SetThreadStartFails(false);
    EXPECT_EQ(thread, nullptr);
    EXPECT_FALSE(ran);
    std::unique_ptr<Thread> again = Thread::Start([&] { ran = true; });
    ASSERT_NE(again, nullptr);
    again->Join();
    EXPECT_TRUE(ran);
}

}  // namespace
