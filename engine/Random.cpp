/*
 * One linear congruential generator is shared by every caller through an atomic seed. The integer
 * and float helpers each take exactly one draw from RandomNext.
 */
#include "engine/Random.h"

#include <atomic>

namespace Brassmoth {

namespace {

std::atomic<std::uint32_t> randomSeed{0};
std::atomic<std::uint64_t> drawCount{0};

}  // namespace

void SetRandomSeed(std::uint32_t seed) {
    randomSeed.store(seed, std::memory_order_relaxed);
}

std::uint32_t RandomNext() {
    std::uint32_t seed = randomSeed.load(std::memory_order_relaxed);
    std::uint32_t next;
    // Each draw advances the seed exactly once, even when two threads draw.
    do {
        next = seed * 1103515245u + 12345u;
    } while (!randomSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    drawCount.fetch_add(1, std::memory_order_relaxed);
    // The result is bits 16 to 30 of the new seed: from seed 0, the first draw makes the seed
    // 12345 and returns 0.
    return (next >> 16) & 0x7FFFu;
}

std::uint64_t RandomDrawCount() {
    return drawCount.load(std::memory_order_relaxed);
}

std::uint32_t RandomRange(std::uint32_t min, std::uint32_t max) {
    // For min -3 and max 3 passed as unsigned values, the span wraps to 7 and the sum wraps back
    // into -3..3.
    std::uint32_t span = max - min + 1u;
    std::uint32_t drawn = RandomNext();
    // A span of all 2^32 values wraps to 0 and would divide by zero.
    if (span == 0u) {
        return drawn + min;
    }
    return drawn % span + min;
}

std::uint32_t RandomBelow(std::uint32_t n) {
    std::uint32_t drawn = RandomNext();
    // The draw comes first, so even n = 0 advances the sequence by one.
    if (n == 0u) {
        return 0u;
    }
    return drawn % n;
}

float RandomUnit() {
    return static_cast<float>(RandomNext() / 32768.0);
}

float RandomRangeF(float min, float max) {
    return min + RandomUnit() * (max - min);
}

float RandomSignedUnit() {
    return RandomUnit() * 2.0f - 1.0f;
}

float RandomSpread(float centre, float spread) {
    return centre + RandomSignedUnit() * spread;
}

}  // namespace Brassmoth
