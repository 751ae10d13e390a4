#pragma once

#include <cstdint>

namespace Brassmoth {

// The one random-number generator of the system: the example linear
// congruential generator of the C standard on a single global seed, so a
// seed always yields the same sequence. The seed is 0 at start. It is held
// atomically, so the loading thread may draw numbers beside the main thread
// without corrupting it (the sequence each thread sees then interleaves).
// Every function below draws exactly one number.

void SetRandomSeed(std::uint32_t seed);

// An integer in [0, 32767].
std::uint32_t RandomNext();

// An integer in [min, max], max >= min; with wrap-around, ranges of signed
// values such as [-3, 3] work too. The full 32-bit span gives the drawn
// number + min.
std::uint32_t RandomRange(std::uint32_t min, std::uint32_t max);

// An integer in [0, n); 0 when n is 0.
std::uint32_t RandomBelow(std::uint32_t n);

// A multiple of 1/32768 in [0, 1).
float RandomUnit();
// A float in [min, max).
float RandomRangeF(float min, float max);
// A float in [-1, 1).
float RandomSignedUnit();
// A float in [centre - spread, centre + spread).
float RandomSpread(float centre, float spread);

// How many numbers have been drawn since the program started, by every
// thread (SetRandomSeed does not count). Tests read it to check how many
// draws an operation takes; nothing in the system does.
std::uint64_t RandomDrawCount();

}  // namespace Brassmoth
