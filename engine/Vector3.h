#pragma once

#include "engine/MathBasics.h"

namespace Brassmoth {

// Three floats: positions, normals, directions. Every operation computes in
// single precision in the written order, so results are the same everywhere.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3 Add(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 Subtract(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 Multiply(const Vector3& v) const { return Vector3(x * v.x, y * v.y, z * v.z); }
    Vector3 Divide(const Vector3& v) const { return Vector3(x / v.x, y / v.y, z / v.z); }
    Vector3 Divide(float k) const { return Vector3(x / k, y / k, z / k); }
    Vector3 operator*(float k) const { return Vector3(x * k, y * k, z * k); }

    Vector3& AddAssign(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& MultiplyAssign(const Vector3& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    Vector3& DivideAssign(const Vector3& v) {
        x /= v.x;
        y /= v.y;
        z /= v.z;
        return *this;
    }
    Vector3& DivideAssign(float k) {
        x /= k;
        y /= k;
        z /= k;
        return *this;
    }
    Vector3& Assign(const Vector3& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }

    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Cross(const Vector3& v) const {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    // Any component further than MathTolerance from v's.
    bool NotEquals(const Vector3& v) const {
        return DiffersBeyondTolerance(x, v.x) || DiffersBeyondTolerance(y, v.y) ||
               DiffersBeyondTolerance(z, v.z);
    }

    // Scales the vector to the given length. A vector whose length is (nearly)
    // zero relative to it is left unchanged rather than blown up.
    void Normalize(float length) {
        float k = Length() / length;
        if (std::fabs(k) >= MathTolerance) {
            x /= k;
            y /= k;
            z /= k;
        }
    }
    Vector3 GetNormalized() const {
        Vector3 copy = *this;
        copy.Normalize(1.0f);
        return copy;
    }

    // True when this point lies between a and b along their line, ends
    // included; a NaN product gives false.
    bool IsBetween(const Vector3& a, const Vector3& b) const {
        return a.Subtract(*this).Dot(b.Subtract(*this)) <= 0.0f;
    }

    Vector3 operator+(const Vector3& v) const { return Add(v); }
    Vector3 operator-(const Vector3& v) const { return Subtract(v); }
    Vector3 operator/(float k) const { return Divide(k); }
    Vector3& operator+=(const Vector3& v) { return AddAssign(v); }
    Vector3& operator*=(const Vector3& v) { return MultiplyAssign(v); }
    Vector3& operator/=(const Vector3& v) { return DivideAssign(v); }
    Vector3& operator/=(float k) { return DivideAssign(k); }
    bool operator!=(const Vector3& v) const { return NotEquals(v); }
};

}  // namespace Brassmoth
