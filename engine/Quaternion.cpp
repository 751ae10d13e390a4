/*
 * Quaternion arithmetic for rotations: building one from an axis and an angle, composing two,
 * turning one into a matrix and interpolating between two. Composition and interpolation do not
 * renormalise; the scale in ToMatrix tolerates non-unit quaternions.
 */
#include "engine/Quaternion.h"

#include <cmath>

namespace Brassmoth {

void Quaternion::Normalize() {
    float length = std::sqrt(LengthSquared());
    // A zero quaternion has no direction, so dividing by its length would only give infinities or
    // NaNs.
    if (length > MathTolerance) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }
}

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float angle) {
    float length = axis.Length();
    // The test is a negated greater-than, so a NaN length also gives the identity.
    if (!(length > MathTolerance)) {
        return Quaternion();
    }
    // Example: axis (0, 0, 2) and angle pi give (0, 0, 1, cos(pi/2)), a half turn about Z.
    float inverseLength = 1.0f / length;
    float halfSine = std::sin(angle / 2.0f);
    return Quaternion(axis.x * inverseLength * halfSine, axis.y * inverseLength * halfSine,
                      axis.z * inverseLength * halfSine, std::cos(angle / 2.0f));
}

// The Hamilton product q * p in eight multiplications instead of sixteen.
Quaternion Quaternion::Multiply(const Quaternion& q) const {
    const Quaternion& p = *this;
    float a = (q.w + q.x) * (p.w + p.x);
    float b = (q.z - q.y) * (p.y - p.z);
    float c = (q.x - q.w) * (p.y + p.z);
    float d = (q.y + q.z) * (p.x - p.w);
    float e = (q.x + q.z) * (p.x + p.y);
    float f = (q.x - q.z) * (p.x - p.y);
    float g = (q.w + q.y) * (p.w - p.z);
    float h = (q.w - q.y) * (p.w + p.z);
    Quaternion r;
    r.w = b + (-e - f + g + h) * 0.5f;
    r.x = a - (e + f + g + h) * 0.5f;
    r.y = -c + (e - f + g - h) * 0.5f;
    r.z = -d + (e - f - g + h) * 0.5f;
    return r;
}

void Quaternion::RotateX(float angle) {
    *this = Multiply(FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), angle));
}

void Quaternion::RotateZ(float angle) {
    *this = Multiply(FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle));
}

void Quaternion::ToMatrix(Matrix4& out) const {
    MatrixIdentity(out);
    float s = 2.0f / LengthSquared();
    float xs = x * s;
    float ys = y * s;
    float zs = z * s;
    out.m[0] = 1.0f - (y * ys + z * zs);
    out.m[1] = x * ys - w * zs;
    out.m[2] = x * zs + w * ys;
    out.m[4] = x * ys + w * zs;
    out.m[5] = 1.0f - (x * xs + z * zs);
    out.m[6] = y * zs - w * xs;
    out.m[8] = x * zs - w * ys;
    out.m[9] = y * zs + w * xs;
    out.m[10] = 1.0f - (x * xs + y * ys);
}

Quaternion Quaternion::Slerp(const Quaternion& q1, const Quaternion& q2, float t) {
    float cosine = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    Quaternion to = q2;
    // q and -q are the same rotation; flipping q2 when the dot product is negative takes the
    // shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        to = Quaternion(-q2.x, -q2.y, -q2.z, -q2.w);
    }
    float k1;
    float k2;
    // Near-equal rotations make the sine almost zero, so the linear blend avoids dividing by it.
    if (1.0 - static_cast<double>(cosine) <= 1e-6) {
        k1 = 1.0f - t;
        k2 = t;
    } else {
        float omega = std::acos(cosine);
        float sine = std::sin(omega);
        // Example: q1 is the identity, q2 a quarter turn about Z and t = 0.5. Omega is pi/4 and k1
        // = k2 ≈ 0.541, giving z ≈ 0.383 and w ≈ 0.924, an eighth turn.
        k1 = std::sin((1.0f - t) * omega) / sine;
        k2 = std::sin(t * omega) / sine;
    }
    return Quaternion(k1 * q1.x + k2 * to.x, k1 * q1.y + k2 * to.y, k1 * q1.z + k2 * to.z,
                      k1 * q1.w + k2 * to.w);
}

}  // namespace Brassmoth
