#pragma once

#include "engine/Matrix4.h"
#include "engine/Vector3.h"

namespace Brassmoth {

// A rotation as x, y, z (the vector part) and w (the scalar part).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Identity.
    Quaternion() = default;
    Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    // Scales to unit length; a (nearly) zero quaternion is left as it is.
    void Normalize();

    // The rotation by angle radians about axis (any length); the identity
    // when the axis is (nearly) zero.
    static Quaternion FromAxisAngle(const Vector3& axis, float angle);

    // q * this: the rotation that applies this first, then q.
    Quaternion Multiply(const Quaternion& q) const;
    // Compose a rotation about X (or Z) after the current one.
    void RotateX(float angle);
    void RotateZ(float angle);

    // Writes the rotation into out (the rest of out becomes identity). The
    // scale 2 / |q|^2 makes any non-zero quaternion a pure rotation.
    void ToMatrix(Matrix4& out) const;

    // Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter
    // arc; nearly equal rotations are blended linearly.
    static Quaternion Slerp(const Quaternion& q1, const Quaternion& q2, float t);
};

}  // namespace Brassmoth
