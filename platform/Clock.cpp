/*
 * Routes the platform time calls through one replaceable Clock pointer. By default this is a
 * monotonic clock read with clock_gettime, and SetClock swaps in another (null restores the
 * default). The monotonic clock's counter is in nanoseconds. ManualClock moves only when slept or
 * advanced, which gives tests exact time. The timer-period calls do nothing.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace Platform {

namespace {

class MonotonicClock : public Clock {
public:
    std::uint32_t Milliseconds() override {
        timespec now = Now();
        // The cast keeps the low 32 bits, so the value wraps after 2^32 ms, about 49.7 days of
        // monotonic time.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                          static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
    }
    std::int64_t Counter() override {
        timespec now = Now();
        return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    std::int64_t CounterFrequency() override { return 1000000000; }
    void Sleep(std::uint32_t milliseconds) override {
        timespec wait;
        wait.tv_sec = milliseconds / 1000;
        wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        // On an interrupting signal nanosleep stores the time still left in wait, so the loop
        // sleeps only the rest.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }

private:
    static timespec Now() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now;
    }
};

MonotonicClock monotonicClock;
Clock* currentClock = &monotonicClock;

}  // namespace

std::uint32_t GetMilliseconds() { return currentClock->Milliseconds(); }
std::int64_t GetCounter() { return currentClock->Counter(); }
std::int64_t GetCounterFrequency() { return currentClock->CounterFrequency(); }
void Sleep(std::uint32_t milliseconds) { currentClock->Sleep(milliseconds); }

bool GetMinimumTimerPeriod(std::uint32_t& milliseconds) {
    if (!currentClock->TimerPeriodsAvailable())
        return false;
    // Whenever the current clock allows periods, the minimum reported is 1 ms.
    milliseconds = 1;
    return true;
}

void BeginTimerPeriod(std::uint32_t) {}
void EndTimerPeriod(std::uint32_t) {}

void SetClock(Clock* clock) { currentClock = clock ? clock : &monotonicClock; }

std::uint32_t ManualClock::Milliseconds() {
    // Only whole milliseconds count: 2500000 elapsed nanoseconds read as base + 2.
    return millisecondBase + static_cast<std::uint32_t>(nanoseconds / 1000000);
}

void ManualClock::Sleep(std::uint32_t milliseconds) {
    nanoseconds += static_cast<std::int64_t>(milliseconds) * 1000000;
}

void ManualClock::Advance(double seconds) {
    // Rounded to the nearest nanosecond: 0.25 s adds 250000000.
    nanoseconds += static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

}  // namespace Platform
