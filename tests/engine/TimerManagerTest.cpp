/*
 * Tests Timer and TimerManager against a manual clock installed by Platform::ScopedManualClock,
 * whose Advance moves time by exact seconds so readings can be checked to a millisecond. The Timer
 * tests run twice, once for each clock kind chosen by the bool parameter. They cover the start
 * value, pausing, SetTime and the wrap of the 32-bit millisecond count. The TimerManager tests
 * cover which clock the frame timer picks, the per-frame delta and its clamp, the
 * frames-per-second count, and how slots are reused for created timers.
 */
#include "engine/TimerManager.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

struct TimerTest : ::testing::TestWithParam<bool> {
    // The manual clock lives as long as each test, so every Timer made in the test reads it.
    Platform::ScopedManualClock clock;
};

}  // namespace

TEST_P(TimerTest, StartsAtItsStartSecondsAndFollowsTheClock) {
    Timer timer(5.0f, GetParam());
    EXPECT_NEAR(timer.GetTime(), 5.0f, 1e-3);
    clock->Advance(1.5);
    EXPECT_NEAR(timer.GetTime(), 6.5f, 1e-3);
}

TEST_P(TimerTest, PauseFreezesTheReadingAndResumeContinuesFromIt) {
    Timer timer(0.0f, GetParam());
    clock->Advance(1.0);
    timer.SetPaused(true);
    clock->Advance(2.0);
    EXPECT_NEAR(timer.GetTime(), 1.0f, 1e-3);
    // A second pause keeps the first pause point.
    timer.SetPaused(true);
    clock->Advance(3.0);
    timer.SetPaused(false);
    // Resuming continues from 1.0 rather than jumping ahead by the 5 s that passed while paused.
    EXPECT_NEAR(timer.GetTime(), 1.0f, 1e-3);
    clock->Advance(0.5);
    EXPECT_NEAR(timer.GetTime(), 1.5f, 1e-3);
}

TEST_P(TimerTest, SetTimeMovesTheReadingAndUnpauses) {
    Timer timer(0.0f, GetParam());
    timer.SetPaused(true);
    // SetTime on a paused timer both moves the reading and resumes the timer, so the following
    // 0.75 s counts: 10.25 + 0.75 = 11.0.
    timer.SetTime(10.25f);
    EXPECT_FALSE(timer.IsPaused());
    EXPECT_NEAR(timer.GetTime(), 10.25f, 1e-3);
    clock->Advance(0.75);
    EXPECT_NEAR(timer.GetTime(), 11.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HighResolution" : "Milliseconds"; });

TEST(Timer, MillisecondTimerReadsAcrossTheWrapOfTheCount) {
    Platform::ScopedManualClock clock;
    // The base is 256 ms below 2^32, so the 1000 ms advance crosses the wrap; the reading stays
    // 1.0 only if the difference is taken modulo the 32-bit range.
    clock->SetMillisecondBase(0xFFFFFF00u);
    Timer timer(0.0f, false);
    clock->Advance(1.0);  // the 32-bit count wraps here
    EXPECT_NEAR(timer.GetTime(), 1.0f, 1e-3);
}

TEST(TimerManager, FrameClockIsHighResolutionOnlyWithoutTimerPeriods) {
    Platform::ScopedManualClock clock;
    {
        TimerManager manager;
        // With timer periods available, the default for the manual clock here, the frame timer
        // uses the millisecond clock.
        EXPECT_FALSE(manager.GetFrameTimer()->IsHighResolution());
    }
    clock->SetTimerPeriodsAvailable(false);
    TimerManager manager;
    EXPECT_TRUE(manager.GetFrameTimer()->IsHighResolution());
}

TEST(TimerManager, DeltaIsTheFrameTimeClampedToTheStepRange) {
    struct Case {
        double frameSeconds;
        float delta;
    };
    // Each frame's time is clamped into [0.001, 0.1]: 0.25 becomes 0.1, 0.0002 and 0.0 become
    // 0.001, and 0.016 and 0.1 pass unchanged.
    const Case cases[] = {{0.25, 0.1f}, {0.0002, 0.001f}, {0.0, 0.001f}, {0.016, 0.016f}, {0.1, 0.1f}};
    Platform::ScopedManualClock clock;
    clock->SetTimerPeriodsAvailable(false);  // a clock finer than a millisecond
    TimerManager manager;
    // The first Update sets the starting point, so the deltas in the loop measure only the
    // advances.
    manager.Update();
    for (const Case& c : cases) {
        clock->Advance(c.frameSeconds);
        manager.Update();
        EXPECT_NEAR(manager.GetDelta(), c.delta, 1e-5) << "frame of " << c.frameSeconds << " s";
    }
}

TEST(TimerManager, FirstUpdateMeasuresTheTimeSinceConstruction) {
    Platform::ScopedManualClock clock;
    TimerManager manager;
    clock->Advance(3.0);  // loading
    manager.Update();
    // The 3 s since construction is clamped to the 0.1 maximum.
    EXPECT_FLOAT_EQ(manager.GetDelta(), 0.1f);
}

TEST(TimerManager, FramesPerSecondCountsUnclampedTimeAndCarriesTheExcess) {
    Platform::ScopedManualClock clock;
    TimerManager manager;
    manager.Update();  // starts the count: one frame of 0 s
    EXPECT_EQ(manager.GetFramesPerSecond(), 0u);
    // 59 more frames of 17 ms: 1.003 s in 60 updates.
    for (int frame = 0; frame < 59; ++frame) {
        clock->Advance(0.017);
        manager.Update();
    }
    // The count is published once a second has passed: 60 updates reached 1.003 s, which leaves
    // 0.003 s for the next count.
    EXPECT_EQ(manager.GetFramesPerSecond(), 60u);
    // Steps that are clamped to 0.1 still count fully: 0.003 s carried over
    // plus four frames of 0.25 s pass the next second.
    for (int frame = 0; frame < 3; ++frame) {
        clock->Advance(0.25);
        manager.Update();
    }
    EXPECT_EQ(manager.GetFramesPerSecond(), 60u);
    clock->Advance(0.25);
    manager.Update();
    // 0.003 + 4 × 0.25 = 1.003 s, so the new count covers these four frames even though each of
    // their deltas was clamped to 0.1.
    EXPECT_EQ(manager.GetFramesPerSecond(), 4u);
}

TEST(TimerManager, FreedSlotsAreReusedLastFreedFirst) {
    Platform::ScopedManualClock clock;
    TimerManager manager;  // slot 0 is the frame timer
    Timer* a = manager.CreateTimer(0.0f, false);
    Timer* b = manager.CreateTimer(0.0f, false);
    Timer* c = manager.CreateTimer(0.0f, true);
    EXPECT_EQ(manager.GetSlot(a), 1);
    EXPECT_EQ(manager.GetSlot(b), 2);
    EXPECT_EQ(manager.GetSlot(c), 3);
    manager.RemoveTimer(a);
    manager.RemoveTimer(c);
    // A removed timer no longer has a slot.
    EXPECT_EQ(manager.GetSlot(a), -1);
    // Freed slots work as a stack: c's slot 3 was freed last, so it comes back first, then a's
    // slot 1, and only after that does a new slot 4 open.
    EXPECT_EQ(manager.GetSlot(manager.CreateTimer(0.0f, false)), 3);
    EXPECT_EQ(manager.GetSlot(manager.CreateTimer(0.0f, false)), 1);
    EXPECT_EQ(manager.GetSlot(manager.CreateTimer(0.0f, false)), 4);
}

TEST(TimerManager, RemovingNullOrAForeignTimerChangesNothing) {
    Platform::ScopedManualClock clock;
    TimerManager manager;
    Timer* mine = manager.CreateTimer(0.0f, false);
    Timer foreign(0.0f, false);
    manager.RemoveTimer(nullptr);
    manager.RemoveTimer(&foreign);
    EXPECT_EQ(manager.GetSlot(mine), 1);
    // Neither removal freed slot 1 or added anything to the free list, so the next timer takes the
    // fresh slot 2.
    EXPECT_EQ(manager.GetSlot(manager.CreateTimer(0.0f, false)), 2);
    // The manager deletes the timers still in use (the sanitizer checks it).
}
