/*
 * Checks the platform clock. With the real clock, a 20 ms sleep must show at least 20 ms on both
 * the millisecond clock and the counter. A scoped manual clock moves only on Sleep or Advance, and
 * the real clock returns once that scope ends.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, MonotonicClockSleepsAtLeastTheTimeAskedAndNeverGoesBack) {
    std::uint32_t startMilliseconds = Platform::GetMilliseconds();
    std::int64_t startCount = Platform::GetCounter();
    Platform::Sleep(20);
    std::int64_t elapsedCount = Platform::GetCounter() - startCount;
    EXPECT_GE(Platform::GetMilliseconds() - startMilliseconds, 20u);
    // A fiftieth of the counter frequency is 20 ms worth of counts.
    EXPECT_GE(elapsedCount, Platform::GetCounterFrequency() / 50);
    std::uint32_t period = 0;
    ASSERT_TRUE(Platform::GetMinimumTimerPeriod(period));
    EXPECT_EQ(period, 1u);
}

TEST(Clock, ManualClockMovesOnlyWhenAdvancedOrSleptAndIsRemovedAfterItsScope) {
    std::int64_t frequency = 0;
    {
        Platform::ScopedManualClock clock;
        std::int64_t count = Platform::GetCounter();
        std::uint32_t milliseconds = Platform::GetMilliseconds();
        EXPECT_EQ(Platform::GetCounter(), count);
        Platform::Sleep(100);  // advances instead of waiting
        clock->Advance(0.25);
        // Sleep(100) plus Advance(0.25) is 350 ms; 350,000,000 counts for it means the manual
        // counter runs at 10^9 per second.
        EXPECT_EQ(Platform::GetMilliseconds() - milliseconds, 350u);
        EXPECT_EQ(Platform::GetCounter() - count, 350000000);
        clock->SetTimerPeriodsAvailable(false);
        std::uint32_t period = 0;
        EXPECT_FALSE(Platform::GetMinimumTimerPeriod(period));
    }
    // Outside the scope, a 2 ms sleep must again move the real counter by more than 1 ms of
    // counts.
    std::int64_t a = Platform::GetCounter();
    Platform::Sleep(2);
    frequency = Platform::GetCounterFrequency();
    EXPECT_GT(Platform::GetCounter() - a, frequency / 1000);
}
