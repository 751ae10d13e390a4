/*
 * Checks AnimationControl's frame, next frame, blend and playing state as a manual clock drives a
 * TimerManager in steps of 1/16 s. Speed is in frames per second, so speed 16 moves one frame per
 * step and speed 8 half a frame. A table of cases plays one range forward, backward, looping or
 * clamped. The other tests cover JumpToEnd, the default whole range, range ids, Stop and Pause,
 * interpolation, random pauses and starts, copying between controls and times from outside the
 * range.
 */
#include "engine/render/AnimationControl.h"

#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>

using namespace Brassmoth;

namespace {

// Frame steps of 1/16 s are exact in float all the way through the timer,
// so frame positions below are exact too.
constexpr double Step = 1.0 / 16.0;

class AnimationTest : public ::testing::Test {
protected:
    AnimationTest() {
        clock->SetTimerPeriodsAvailable(false);  // the nanosecond counter
        // Built after the clock setting and updated once, so the first step measures 1/16 s from
        // here.
        timers = std::make_unique<TimerManager>();
        timers->Update();
    }

    void Steps(AnimationControl& control, int count) {
        // Each step advances the clock, lets the timers read it, then lets the control read the
        // timers.
        for (int i = 0; i < count; ++i) {
            clock->Advance(Step);
            timers->Update();
            control.Update();
        }
    }

    static void PlayRange(AnimationControl& control, std::int32_t id, std::uint32_t first, std::uint32_t last,
                          bool loop, float speed) {
        control.AddRange(id, first, last);
        control.SetRange(id);
        control.SetLoop(loop);
        control.SetSpeed(speed);
        control.Play();
    }

    Platform::ScopedManualClock clock;
    std::unique_ptr<TimerManager> timers;
};

// Each row holds the control's frame count, the range, loop and limit settings, the speed and step
// count. It then holds the frame, next frame, blend, playing state and passes done that must
// follow.
struct PlayCase {
    const char* name;
    std::uint32_t frameCount;
    std::uint32_t first;
    std::uint32_t last;
    bool loop;
    std::uint32_t loopLimit;
    float speed;
    int steps;
    std::uint32_t frame;
    std::uint32_t nextFrame;
    float blend;
    bool playing;
    std::uint32_t loopsDone;
};

// Prints only the case name, so failure messages name the row.
std::ostream& operator<<(std::ostream& out, const PlayCase& c) {
    return out << c.name;
}

class AnimationPlayTest : public AnimationTest, public ::testing::WithParamInterface<PlayCase> {};

// At speed 8, five steps make 2.5 frames: frame 2, next 3, blend 0.5. A looping 0..9 has 9-step
// passes and wraps to frame 0 on step 9, counting a pass, so 100 steps are 11 passes and 1 frame.
// With limit 3 it still plays at 26 steps, two passes and 8 frames, then stops on frame 0 at step
// 27 with 2 passes counted. One step at speed 144 over 0..2 covers 9 frames: 4 passes of 2, then
// frame 1.
const PlayCase PlayCases[] = {
    // name, frames, first, last, loop, limit, speed, steps -> frame, next, blend, playing, loops
    {"HalfFrameSteps", 20, 0, 9, false, 0, 8, 5, 2, 3, 0.5f, true, 0},
    {"OneStepBeforeTheEnd", 20, 0, 9, false, 0, 16, 8, 8, 9, 0.0f, true, 0},
    {"NonLoopingStopsOnItsLastFrame", 20, 0, 9, false, 0, 16, 9, 9, 0, 0.0f, false, 0},
    {"NonLoopingStaysStopped", 20, 0, 9, false, 0, 16, 30, 9, 0, 0.0f, false, 0},
    {"LoopWrapsAtTheCopyOfTheFirstFrame", 20, 0, 9, true, 0, 16, 9, 0, 1, 0.0f, true, 1},
    {"LoopGoesOnAfterTheWrap", 20, 0, 9, true, 0, 16, 12, 3, 4, 0.0f, true, 1},
    {"EndlessLoopNeverStops", 20, 0, 9, true, 0, 16, 100, 1, 2, 0.0f, true, 11},
    {"LastAllowedPassStillPlays", 20, 0, 9, true, 3, 16, 26, 8, 9, 0.0f, true, 2},
    {"LoopLimitStopsOnFrameZero", 20, 0, 9, true, 3, 16, 27, 0, 1, 0.0f, false, 2},
    {"OffsetLoopWraps", 20, 5, 8, true, 0, 16, 4, 6, 7, 0.0f, true, 1},
    {"ReversedBlendIsMirrored", 20, 9, 0, false, 0, 8, 5, 6, 7, 0.5f, true, 0},
    {"ReversedOffsetRange", 20, 14, 5, false, 0, 16, 3, 10, 11, 1.0f, true, 0},
    {"ReversedStopsOnItsLastFrame", 20, 9, 0, false, 0, 16, 9, 9, 0, 1.0f, false, 0},
    {"RangeClampedToTheModelsFrames", 20, 15, 40, true, 0, 16, 5, 16, 17, 0.0f, true, 1},
    {"ClampedRangeStopsInsideTheFrames", 20, 15, 40, false, 0, 16, 30, 19, 15, 0.0f, false, 0},
    {"OneFrameLoopStaysInItsRange", 20, 12, 12, true, 1, 16, 3, 12, 12, 0.0f, false, 0},
    {"OneFrameControlNeverBlends", 1, 0, 0, true, 0, 8, 5, 0, 0, 0.0f, true, 0},
    {"OneFrameControlWithARangePastItsFrame", 1, 3, 7, false, 0, 8, 5, 0, 0, 0.0f, false, 0},
    {"SpeedZeroStaysOnTheFirstFrame", 20, 4, 9, true, 0, 0, 10, 4, 5, 0.0f, true, 0},
    {"OneStepOverManyPasses", 20, 0, 2, true, 0, 16 * 9, 1, 1, 2, 0.0f, true, 4},
};

}  // namespace

// Backward ranges mirror forward ones: 14..5 after 3 frames stands at 11, shown as frame 10
// blended fully into 11. A range past the model's frames is clamped, so 15..40 of 20 frames loops
// over 15..19 in 4-frame passes.
TEST_P(AnimationPlayTest, ReachesTheExpectedFrame) {
    const PlayCase& c = GetParam();
    AnimationControl control(nullptr, timers.get(), c.frameCount);
    control.SetLoopLimit(c.loopLimit);
    PlayRange(control, 7, c.first, c.last, c.loop, c.speed);
    Steps(control, c.steps);
    EXPECT_EQ(control.GetFrame(), c.frame);
    EXPECT_EQ(control.GetNextFrame(), c.nextFrame);
    EXPECT_FLOAT_EQ(control.GetBlend(), c.blend);
    EXPECT_EQ(control.IsPlaying(), c.playing);
    EXPECT_EQ(control.GetLoopsDone(), c.loopsDone);
    // Whatever the range, the frame and next frame stay below the frame count.
    EXPECT_LT(control.GetFrame(), c.frameCount);
    EXPECT_LT(control.GetNextFrame(), c.frameCount);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AnimationPlayTest, ::testing::ValuesIn(PlayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, JumpToEndShowsTheLastFrameOfTheRangeAtTheNextUpdate) {
    struct Case {
        const char* what;
        std::uint32_t first, last;
        bool loop;
        float pause;
        bool play;
        float speed;
        // After the jump: the time; after one Update: frame, next frame,
        // blend, playing, passes done.
        float time;
        std::uint32_t frame, nextFrame;
        float blend;
        bool playing;
        std::uint32_t loopsDone;
    } cases[] = {
        {"forward range stops on its last frame", 3, 9, false, 0, true, 16, 6.9999f, 9, 3, 0.0f, false, 0},
        {"a stopped control shows it too", 3, 9, false, 0, false, 0, 6.9999f, 9, 3, 0.0f, false, 0},
        // Mirrored: the upper frame blended wholly into the lower one.
        {"backward range shows its lower frame", 9, 3, false, 0, true, 16, 6.9999f, 9, 3, 1.0f, false, 0},
        {"continuous loop wraps", 3, 9, true, 0, true, 16, 6.9999f, 4, 5, 0.9999f, true, 1},
        {"loop with pauses rests on its first frame", 3, 9, true, 1, true, 16, 6.9999f, 3, 4, 0.0f, true, 0},
        {"one-frame range", 5, 5, false, 0, true, 16, 0.9999f, 5, 5, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        AnimationControl control(nullptr, timers.get(), 20);
        control.AddRange(7, c.first, c.last);
        control.SetRange(7);
        control.SetLoop(c.loop);
        control.SetPauseMin(c.pause);
        control.SetPauseMax(c.pause);
        control.SetSpeed(c.speed);
        if (c.play)
            control.Play();
        Steps(control, 1);
        control.JumpToEnd();
        // JumpToEnd sets the time to the range's frame count less 0.0001, whether or not the
        // control plays. So 3..9 and 9..3 give 7 - 0.0001, and one-frame ranges give 1 - 0.0001.
        EXPECT_FLOAT_EQ(c.time, control.GetTime()) << c.what;
        Steps(control, 1);
        // For the loop, 6.9999 plus one frame is 7.9999, past the 6-frame pass, so it wraps to
        // 1.9999: frame 4 blended 0.9999 toward 5, with one pass done. Without a loop the control
        // stops on the range's last frame, with the first as next.
        EXPECT_EQ(c.frame, control.GetFrame()) << c.what;
        EXPECT_EQ(c.nextFrame, control.GetNextFrame()) << c.what;
        EXPECT_NEAR(c.blend, control.GetBlend(), 1e-3f) << c.what;
        EXPECT_EQ(c.playing, control.IsPlaying()) << c.what;
        EXPECT_EQ(c.loopsDone, control.GetLoopsDone()) << c.what;
    }

    // An id without a range plays frame 0 alone.
    AnimationControl control(nullptr, timers.get(), 20);
    control.SetRange(42);
    control.JumpToEnd();
    // The id's one frame gives a jump time of 1 - 0.0001.
    EXPECT_FLOAT_EQ(0.9999f, control.GetTime());
    Steps(control, 1);
    EXPECT_EQ(0u, control.GetFrame());
}

TEST_F(AnimationTest, StartsOnTheWholeRangeStopped) {
    AnimationControl control(nullptr, timers.get(), 12);
    // Every control starts with the AllFrames range spanning 0 to frame count - 1, selected but
    // stopped.
    ASSERT_EQ(control.GetRanges().count(AnimationControl::AllFrames), 1u);
    EXPECT_EQ(control.GetRanges().at(AnimationControl::AllFrames).first, 0u);
    EXPECT_EQ(control.GetRanges().at(AnimationControl::AllFrames).last, 11u);
    EXPECT_EQ(control.GetCurrentRange(), AnimationControl::AllFrames);
    control.SetSpeed(16);
    // A speed alone does not start playback; without Play the time stays at frame 0.
    Steps(control, 3);
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(control.GetFrame(), 0u);
    EXPECT_EQ(control.GetNextFrame(), 1u);
}

TEST_F(AnimationTest, RangeWithoutFramesPlaysFrameZero) {
    AnimationControl control(nullptr, timers.get(), 12);
    control.SetRange(42);
    control.SetSpeed(16);
    control.Play();
    Steps(control, 2);
    EXPECT_EQ(control.GetFrame(), 0u);
    EXPECT_EQ(control.GetNextFrame(), 0u);
    // SetRange on an unknown id adds an entry for it.
    ASSERT_EQ(control.GetRanges().count(42), 1u);
}

TEST_F(AnimationTest, AddingAnExistingIdKeepsTheOldRange) {
    AnimationControl control(nullptr, timers.get(), 12);
    control.AddRange(1, 2, 5);
    control.AddRange(1, 6, 9);
    control.AddRange(AnimationControl::AllFrames, 3, 4);
    // A second AddRange for an id leaves the first range, and AllFrames also keeps 0..11.
    EXPECT_EQ(control.GetRanges().at(1).first, 2u);
    EXPECT_EQ(control.GetRanges().at(1).last, 5u);
    EXPECT_EQ(control.GetRanges().at(AnimationControl::AllFrames).last, 11u);
}

TEST_F(AnimationTest, StopRewindsAndPauseKeepsTheTime) {
    AnimationControl control(nullptr, timers.get(), 12);
    control.SetSpeed(8);
    control.Play();
    Steps(control, 3);
    control.Pause();
    Steps(control, 4);
    // Three steps at speed 8 make 1.5 frames; the four paused steps add nothing.
    EXPECT_FLOAT_EQ(control.GetTime(), 1.5f);
    EXPECT_EQ(control.GetFrame(), 1u);
    EXPECT_FLOAT_EQ(control.GetBlend(), 0.5f);
    control.Play();
    Steps(control, 1);
    // One more step brings the time to 2.0, on frame 2.
    EXPECT_EQ(control.GetFrame(), 2u);
    control.Stop();
    Steps(control, 1);
    // Stop rewinds the time to 0 as well as stopping.
    EXPECT_FLOAT_EQ(control.GetTime(), 0.0f);
    EXPECT_EQ(control.GetFrame(), 0u);
}

TEST_F(AnimationTest, InterpolationOffShowsWholeFrames) {
    AnimationControl control(nullptr, timers.get(), 12);
    control.SetInterpolate(false);
    control.SetSpeed(8);
    control.Play();
    Steps(control, 5);
    // Five steps at speed 8 reach 2.5; without interpolation the blend is dropped and frame 2
    // shows whole.
    EXPECT_EQ(control.GetFrame(), 2u);
    EXPECT_EQ(control.GetNextFrame(), 3u);
    EXPECT_FLOAT_EQ(control.GetBlend(), 0.0f);
}

TEST_F(AnimationTest, LoopingWithPausesRestsOnFrameZeroForARandomTime) {
    SetRandomSeed(1234);
    AnimationControl control(nullptr, timers.get(), 20);
    control.AddRange(0, 10, 14);  // a pass is 4 frames
    control.SetRange(0);
    control.SetLoop(true);
    control.SetLoopLimit(2);  // has no effect on a control that pauses
    control.SetSpeed(16);
    control.SetPauseMin(0.5f);
    control.SetPauseMax(2.0f);
    control.Play();

    int passes = 0;
    int restSteps = 0;
    bool sawDifferentRests = false;
    int lastRest = -1;
    // Runs until six rests have ended, with 2000 steps, or 125 s, as a bound.
    for (int step = 0; step < 2000 && passes < 6; ++step) {
        Steps(control, 1);
        ASSERT_TRUE(control.IsPlaying());
        ASSERT_GE(control.GetFrame(), 10u);
        ASSERT_LE(control.GetFrame(), 14u);
        // Steps with a time of exactly 0 count as rest steps, and each must sit on the range's
        // first frame.
        if (control.GetTime() == 0.0f) {
            EXPECT_EQ(control.GetFrame(), 10u);
            EXPECT_EQ(control.GetNextFrame(), 11u);
            ++restSteps;
            continue;
        }
        if (restSteps > 0) {
            // Resting began on the step that ended the pass (or on Play) and
            // ends on the step whose remaining pause falls below zero.
            double rest = restSteps * Step;
            EXPECT_GE(rest, 0.5 - Step) << "pass " << passes;
            EXPECT_LE(rest, 2.0 + Step) << "pass " << passes;
            if (lastRest >= 0 && lastRest != restSteps)
                sawDifferentRests = true;
            lastRest = restSteps;
            ++passes;
            restSteps = 0;
        }
    }
    EXPECT_EQ(passes, 6);
    EXPECT_TRUE(sawDifferentRests);
}

TEST_F(AnimationTest, RandomizeStartPicksATimeOrAPause) {
    bool sawTime = false;
    bool sawPause = false;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        AnimationControl control(nullptr, timers.get(), 20);
        control.AddRange(0, 12, 3);  // backward ranges start anywhere in their span too
        control.SetRange(0);
        control.SetPauseMin(1.0f);
        control.SetPauseMax(2.0f);
        control.RandomizeStart();
        // RandomizeStart either sets a pause under the maximum with the time at 0, or no pause and
        // a time inside the range's span of 9 frames for 12..3. Over 40 seeds both outcomes must
        // appear.
        if (control.GetPauseRemaining() >= 0.0001f) {
            sawPause = true;
            EXPECT_LT(control.GetPauseRemaining(), 2.0f);
            EXPECT_EQ(control.GetTime(), 0.0f);
        } else {
            sawTime = true;
            EXPECT_GE(control.GetTime(), 0.0f);
            EXPECT_LT(control.GetTime(), 9.0f);
        }
    }
    EXPECT_TRUE(sawTime);
    EXPECT_TRUE(sawPause);

    // Without pauses every start is a random time.
    SetRandomSeed(99);
    AnimationControl control(nullptr, timers.get(), 20);
    float firstTime = -1.0f;
    bool differed = false;
    for (int i = 0; i < 10; ++i) {
        control.RandomizeStart();
        EXPECT_EQ(control.GetPauseRemaining(), 0.0f);
        EXPECT_GE(control.GetTime(), 0.0f);
        EXPECT_LT(control.GetTime(), 19.0f);
        if (firstTime >= 0.0f && control.GetTime() != firstTime)
            differed = true;
        firstTime = control.GetTime();
    }
    EXPECT_TRUE(differed);
}

TEST_F(AnimationTest, AssignCopiesRangesAndStateOnlyBetweenEqualFrameCounts) {
    AnimationControl source(nullptr, timers.get(), 30);
    PlayRange(source, 3, 10, 20, true, 16);
    Steps(source, 4);

    AnimationControl same(nullptr, timers.get(), 30);
    // With equal frame counts, range 3, the current range, frame 10 + 4 = 14, the playing state
    // and the speed all carry over.
    same.Assign(source);
    EXPECT_EQ(same.GetRanges().count(3), 1u);
    EXPECT_EQ(same.GetCurrentRange(), 3);
    EXPECT_EQ(same.GetFrame(), 14u);
    EXPECT_TRUE(same.IsPlaying());
    EXPECT_FLOAT_EQ(same.GetSpeed(), 16.0f);

    // The copy constructor copies the state too, so one more step moves the copy to frame 15.
    AnimationControl copy(source);
    Steps(copy, 1);
    EXPECT_EQ(copy.GetFrame(), 15u);

    AnimationControl other(nullptr, timers.get(), 12);
    // With 12 frames against 30 nothing is copied and the defaults stay: AllFrames, stopped, speed
    // 0.
    other.Assign(source);
    EXPECT_EQ(other.GetRanges().count(3), 0u);
    EXPECT_EQ(other.GetCurrentRange(), AnimationControl::AllFrames);
    EXPECT_FALSE(other.IsPlaying());
    EXPECT_FLOAT_EQ(other.GetSpeed(), 0.0f);
}

TEST_F(AnimationTest, ShadowCopyingALongerModelStaysInsideItsOwnFrames) {
    AnimationControl item(nullptr, timers.get(), 40);
    PlayRange(item, 2, 25, 39, true, 16);
    Steps(item, 6);
    ASSERT_EQ(item.GetFrame(), 31u);

    AnimationControl shadow(nullptr, timers.get(), 10);
    // Copies the state and range id from a 40-frame control on frame 31, yet the 10-frame shadow
    // keeps its frames below 10.
    shadow.CopyState(item);
    EXPECT_LT(shadow.GetFrame(), 10u);
    EXPECT_LT(shadow.GetNextFrame(), 10u);
    EXPECT_EQ(shadow.GetCurrentRange(), 2);
    for (int step = 0; step < 40; ++step) {
        Steps(shadow, 1);
        ASSERT_LT(shadow.GetFrame(), 10u);
        ASSERT_LT(shadow.GetNextFrame(), 10u);
        // Copies again before every step of the item, for 40 steps.
        shadow.CopyState(item);
        Steps(item, 1);
    }
}

TEST_F(AnimationTest, TimesFromOutsideNeverLeaveTheRange) {
    // A negative time, a huge one, infinity and NaN, each tried with and without looping.
    const float times[] = {-3.0f, 1e30f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float time : times) {
        for (bool loop : {false, true}) {
            AnimationControl control(nullptr, timers.get(), 8);
            control.SetLoop(loop);
            control.SetSpeed(16);
            control.Play();
            control.SetTime(time);
            // After one step the frame and next frame stay inside 8 frames and the blend inside 0
            // to 1.
            Steps(control, 1);
            EXPECT_LT(control.GetFrame(), 8u) << time << " loop " << loop;
            EXPECT_LT(control.GetNextFrame(), 8u) << time << " loop " << loop;
            EXPECT_GE(control.GetBlend(), 0.0f);
            EXPECT_LE(control.GetBlend(), 1.0f);
        }
    }
}
