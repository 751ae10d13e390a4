#pragma once

#include "engine/MathBasics.h"

namespace Brassmoth {

// Four floats; colours keep red, green, blue, alpha in x, y, z, w.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    Vector4 Multiply(float k) const { return Vector4(x * k, y * k, z * k, w * k); }
    float Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // Any component further than MathTolerance from v's.
    bool NotEquals(const Vector4& v) const {
        return DiffersBeyondTolerance(x, v.x) || DiffersBeyondTolerance(y, v.y) ||
               DiffersBeyondTolerance(z, v.z) || DiffersBeyondTolerance(w, v.w);
    }
    Vector4& Assign(const Vector4& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        w = v.w;
        return *this;
    }

    Vector4 operator*(float k) const { return Multiply(k); }
    bool operator!=(const Vector4& v) const { return NotEquals(v); }
};

}  // namespace Brassmoth
