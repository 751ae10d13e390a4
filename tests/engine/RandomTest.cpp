/*
 * Tests the shared pseudo-random generator. SetRandomSeed sets its state, RandomNext advances it
 * by one linear congruential step and returns fifteen bits, and the derived functions each shape
 * one draw into an integer or float range. ReferenceStep recomputes the sequence independently,
 * and SeedGiving runs one step backwards so that a test can choose the exact draw a function will
 * see. RandomDrawCount lets tests count steps, including steps taken from two threads at once.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace Brassmoth;

namespace {

// The generator written out independently, to compare sequences against.
std::uint32_t ReferenceStep(std::uint32_t& seed) {
    // Unsigned arithmetic wraps modulo 2^32, and the draw is bits 16 to 30 of the new seed. From
    // seed 0 the new seed is 12345, and 12345 >> 16 is 0, which is the first draw the seed-zero
    // test expects.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFFu;
}

// A seed whose next draw is `draw`: one step of the generator run backwards
// (the multiplier is odd, so it has an inverse modulo 2^32).
std::uint32_t SeedGiving(std::uint32_t draw) {
    std::uint32_t inverse = 1103515245u;  // Newton's iteration doubles the correct bits
    // Any odd number is its own inverse modulo 8, so the starting value already has 3 correct
    // bits. Five rounds give 96 correct bits, more than the 32 needed.
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 1103515245u * inverse;
    }
    // Solves seed * multiplier + 12345 = draw << 16, so the next seed has bits 16 to 30 equal to
    // draw. Draws are at most 32767, so the shift loses no bits.
    return ((draw << 16) - 12345u) * inverse;
}

}  // namespace

TEST(Random, SeedZeroStartsWithTheKnownSequence) {
    SetRandomSeed(0);
    EXPECT_EQ(RandomNext(), 0u);
    EXPECT_EQ(RandomNext(), 21468u);
    EXPECT_EQ(RandomNext(), 9988u);
}

TEST(Random, SequencesFollowTheGeneratorFromAnySeed) {
    for (std::uint32_t seed : {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
        SetRandomSeed(seed);
        std::uint32_t reference = seed;
        for (int i = 0; i < 1000; ++i) {
            std::uint32_t expected = ReferenceStep(reference);
            ASSERT_EQ(RandomNext(), expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, EveryDerivedFunctionDrawsExactlyOnce) {
    const std::function<void()> draws[] = {
        [] { RandomNext(); },
        [] { RandomRange(3, 9); },
        [] { RandomRange(0, 0xFFFFFFFFu); },
        [] { RandomBelow(7); },
        [] { RandomBelow(0); },
        [] { RandomUnit(); },
        [] { RandomRangeF(1.0f, 2.0f); },
        [] { RandomSignedUnit(); },
        [] { RandomSpread(5.0f, 1.0f); },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        const std::uint64_t before = RandomDrawCount();
        SetRandomSeed(0);
        EXPECT_EQ(RandomDrawCount(), before) << "seeding draws nothing";
        draws[i]();
        EXPECT_EQ(RandomDrawCount(), before + 1) << "function " << i;
        // Seed 0 gives draws 0 and then 21468, so seeing 21468 next proves that exactly one step
        // was used. This holds even for RandomBelow(0) and the full-span range.
        EXPECT_EQ(RandomNext(), 21468u) << "function " << i;
    }
}

TEST(Random, IntegerRangesHoldTheirBoundsAndMendedEdges) {
    struct Case {
        std::uint32_t draw;
        std::uint32_t min;
        std::uint32_t max;
        std::uint32_t expected;
    } cases[] = {
        {21468, 5, 5, 5},
        {21468, 10, 20, 21468 % 11 + 10},
        {32767, 0, 0xFFFFFFFFu, 32767},                    // the full span: draw + min
        {100, 7, 6, 107},                                  // max = min - 1 is the full span too
        {0, static_cast<std::uint32_t>(-3), 3, static_cast<std::uint32_t>(-3)},
        {6, static_cast<std::uint32_t>(-3), 3, 3},
    };
    // The span is max - min + 1 in unsigned arithmetic. [10, 20] has span 11, and 21468 % 11 = 7
    // gives 17. [-3, 3] has span 7, so draw 6 gives -3 + 6, which wraps to 3. A span that wraps to
    // 0 covers every value, and the draw is added to min unchanged.
    for (const Case& c : cases) {
        SetRandomSeed(SeedGiving(c.draw));
        EXPECT_EQ(RandomRange(c.min, c.max), c.expected)
            << "draw " << c.draw << " in [" << c.min << ", " << c.max << "]";
    }

    struct BelowCase {
        std::uint32_t draw;
        std::uint32_t n;
        std::uint32_t expected;
    } belowCases[] = {{21468, 1, 0}, {32767, 1, 0}, {21468, 0, 0}, {32767, 0, 0}, {21468, 100, 68}};
    // RandomBelow maps a draw into [0, n). Both n = 1 and n = 0 give 0, and 21468 % 100 = 68.
    for (const BelowCase& c : belowCases) {
        SetRandomSeed(SeedGiving(c.draw));
        EXPECT_EQ(RandomBelow(c.n), c.expected) << "draw " << c.draw << " below " << c.n;
    }

    SetRandomSeed(42);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 500; ++i) {
        seen.insert(static_cast<std::int32_t>(RandomRange(static_cast<std::uint32_t>(-3), 3)));
    }
    // 500 draws from seed 42 must hit all seven values of [-3, 3] once the results are read as
    // signed.
    EXPECT_EQ(seen, (std::set<std::int32_t>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST(Random, FloatRangesIncludeTheLowEndAndExcludeTheHighEnd) {
    struct Case {
        std::uint32_t draw;
        float unit;
        float signedUnit;
    } cases[] = {
        {0, 0.0f, -1.0f},
        {16384, 0.5f, 0.0f},
        {32767, 32767.0f / 32768.0f, 32767.0f / 16384.0f - 1.0f},
    };
    // RandomUnit is draw / 32768 and RandomSignedUnit is draw / 16384 - 1. Draw 16384 gives 0.5
    // and 0, and the largest draw, 32767, stays just under 1 for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        SetRandomSeed(SeedGiving(c.draw));
        EXPECT_EQ(RandomUnit(), c.unit);
        SetRandomSeed(SeedGiving(c.draw));
        EXPECT_EQ(RandomSignedUnit(), c.signedUnit);
        SetRandomSeed(SeedGiving(c.draw));
        // The float ranges scale those same units, so the results must match exactly, not just
        // nearly.
        EXPECT_EQ(RandomRangeF(2.0f, 6.0f), 2.0f + c.unit * 4.0f);
        SetRandomSeed(SeedGiving(c.draw));
        EXPECT_EQ(RandomSpread(10.0f, 2.0f), 10.0f + c.signedUnit * 2.0f);
    }
    SetRandomSeed(SeedGiving(32767));
    EXPECT_LT(RandomUnit(), 1.0f);
    SetRandomSeed(SeedGiving(32767));
    EXPECT_LT(RandomSignedUnit(), 1.0f);
    SetRandomSeed(SeedGiving(32767));
    EXPECT_LT(RandomRangeF(2.0f, 6.0f), 6.0f);
}

TEST(Random, DrawsFromTwoThreadsEachAdvanceTheSeedOnce) {
    const int perThread = 200000;
    SetRandomSeed(7);
    const std::uint64_t before = RandomDrawCount();
    std::atomic<int> ready{0};
    auto drawMany = [&ready] {
        // Start together, so the draws really overlap.
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int i = 0; i < perThread; ++i) {
            RandomNext();
        }
    };
    std::thread other(drawMany);
    drawMany();
    other.join();
    // Every one of the 400000 draws must be counted, with none lost when the threads overlap.
    EXPECT_EQ(RandomDrawCount(), before + 2 * perThread);

    std::uint32_t reference = 7;
    for (int i = 0; i < 2 * perThread; ++i) {
        ReferenceStep(reference);
    }
    // The seed must land exactly where 400000 sequential steps from 7 put it, so no step was lost
    // or repeated.
    EXPECT_EQ(RandomNext(), ReferenceStep(reference));
}
