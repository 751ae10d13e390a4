/*
 * Two floats changed in place by named methods that return the vector for chaining; the operators
 * only forward to those methods.
 */
#pragma once

#include "engine/MathBasics.h"

namespace Brassmoth {

// A pair of floats: screen positions, sizes, cursor coordinates.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float x, float y) : x(x), y(y) {}

    Vector2& AddAssign(const Vector2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& MultiplyAssign(const Vector2& v) {
        // This multiplies component by component, not as a dot product: (2,3) *= (4,5) gives
        // (8,15).
        x *= v.x;
        y *= v.y;
        return *this;
    }
    Vector2& DivideAssign(const Vector2& v) {
        x /= v.x;
        y /= v.y;
        return *this;
    }
    Vector2& Assign(const Vector2& v) {
        x = v.x;
        y = v.y;
        return *this;
    }
    // Either component further than MathTolerance from v's.
    bool NotEquals(const Vector2& v) const {
        // Tolerant, not exact, so != can be false for slightly different vectors; no == is
        // defined.
        return DiffersBeyondTolerance(x, v.x) || DiffersBeyondTolerance(y, v.y);
    }

    Vector2& operator+=(const Vector2& v) { return AddAssign(v); }
    Vector2& operator*=(const Vector2& v) { return MultiplyAssign(v); }
    Vector2& operator/=(const Vector2& v) { return DivideAssign(v); }
    bool operator!=(const Vector2& v) const { return NotEquals(v); }
};

}  // namespace Brassmoth
