#pragma once

#include <cmath>
#include <cstdint>

namespace Brassmoth {

// The one tolerance of the math types: two values closer than this are the
// same value. Always compared against an absolute difference or a length.
constexpr float MathTolerance = 0.0001f;

// True when a and b differ by more than MathTolerance. A NaN difference
// counts as no difference.
inline bool DiffersBeyondTolerance(float a, float b) {
    return std::fabs(a - b) > MathTolerance;
}

// True for 0 and for every power of two up to 65536; texture sizes above
// that are never valid, so larger powers are refused too.
inline bool IsPowerOfTwo(std::uint32_t n) {
    if (n > 65536u) {
        return false;
    }
    return (n & (n - 1u)) == 0u;
}

}  // namespace Brassmoth
