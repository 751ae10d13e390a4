#pragma once

// The clocks behind the engine's timers: a millisecond count, a high-resolution
// counter with its frequency, timer periods and sleeping. All of them read one
// replaceable source, CLOCK_MONOTONIC by default, so frame timing can be tested
// without waiting. Main thread only: the source is not guarded.

#include <cstdint>

namespace Platform {

// A source of time. Milliseconds wrap at 2^32 like any 32-bit tick count;
// Counter() is monotonic in units of CounterFrequency() per second.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t Milliseconds() = 0;
    virtual std::int64_t Counter() = 0;
    virtual std::int64_t CounterFrequency() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Whether a timer period can be requested (true on this platform).
    virtual bool TimerPeriodsAvailable() { return true; }
};

std::uint32_t GetMilliseconds();
std::int64_t GetCounter();
std::int64_t GetCounterFrequency();
void Sleep(std::uint32_t milliseconds);

// Timer periods: the monotonic clock is always precise to a millisecond, so
// the query reports a 1 ms minimum and begin/end change nothing. The query
// answers false when the current source has no periods.
bool GetMinimumTimerPeriod(std::uint32_t& milliseconds);
void BeginTimerPeriod(std::uint32_t milliseconds);
void EndTimerPeriod(std::uint32_t milliseconds);

// Replaces the source; null puts the monotonic clock back. The caller keeps
// ownership and must restore the default before the source dies.
void SetClock(Clock* clock);

// A clock that moves only when told: Advance, or Sleep (which advances by the
// time asked instead of waiting). Counts nanoseconds.
class ManualClock : public Clock {
public:
    std::uint32_t Milliseconds() override;
    std::int64_t Counter() override { return nanoseconds; }
    std::int64_t CounterFrequency() override { return 1000000000; }
    void Sleep(std::uint32_t milliseconds) override;
    bool TimerPeriodsAvailable() override { return periodsAvailable; }

    void Advance(double seconds);
    void SetTimerPeriodsAvailable(bool available) { periodsAvailable = available; }
    // Moves the millisecond count so that it wraps soon (tests of the wrap).
    void SetMillisecondBase(std::uint32_t base) { millisecondBase = base; }

private:
    std::int64_t nanoseconds = 0;
    std::uint32_t millisecondBase = 0;
    bool periodsAvailable = true;
};

// Installs a ManualClock for a scope and restores the default at its end.
class ScopedManualClock {
public:
    ScopedManualClock() { SetClock(&clock); }
    ~ScopedManualClock() { SetClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    ManualClock* operator->() { return &clock; }
    ManualClock& Get() { return clock; }

private:
    ManualClock clock;
};

}  // namespace Platform
