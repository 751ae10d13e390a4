#include "engine/render/BoundingBox.h"

#include <cmath>
#include <cstring>

namespace Brassmoth {

namespace {

// Start values of the world bounds before the transformed corners pull them in.
constexpr float WorldLimit = 100000.0f;

// std::fmin and std::fmax of a running bound, which starts at the world limit
// and so is never a NaN, and a corner value, as the C library computes them
// (a NaN gives way to the bound; of two equal values the second), in one
// comparison and without a library call: every moved box takes 48 of them.
inline float Smaller(float bound, float value) { return value <= bound ? value : bound; }
inline float Larger(float bound, float value) { return value >= bound ? value : bound; }

}  // namespace

BoundingBox::BoundingBox(const Vector3& newMin, const Vector3& newMax) {
    SetBounds(newMin, newMax);
}

void BoundingBox::SetBounds(const Vector3& newMin, const Vector3& newMax) {
    min = newMin;
    max = newMax;
    Recompute(false);
}

void BoundingBox::SetMatrix(const Matrix4& matrix) {
    transform = matrix;
    Recompute(true);
}

void BoundingBox::Merge(const BoundingBox& other) {
    min = Vector3(std::fmin(min.x, other.worldMin.x), std::fmin(min.y, other.worldMin.y),
                  std::fmin(min.z, other.worldMin.z));
    max = Vector3(std::fmax(max.x, other.worldMax.x), std::fmax(max.y, other.worldMax.y),
                  std::fmax(max.z, other.worldMax.z));
    Recompute(false);
}

void BoundingBox::Recompute(bool useTransform) {
    if (useTransform) {
        // Each corner is transformed as Matrix4::TransformPoint does it, term
        // by term in the same order, and the corners are taken in the same
        // order; a product of one entry and one bound is the same in every
        // corner that shares them, so it is made once, and each world axis
        // is one row of the matrix, so the rows are walked one at a time.
        float lows[3], highs[3];
        for (int row = 0; row < 3; ++row) {
            const float xs[2] = {transform[4 * row] * min.x, transform[4 * row] * max.x};
            const float ys[2] = {transform[4 * row + 1] * min.y, transform[4 * row + 1] * max.y};
            const float zs[2] = {transform[4 * row + 2] * min.z, transform[4 * row + 2] * max.z};
            const float offset = transform[4 * row + 3];
            float low = WorldLimit, high = -WorldLimit;
#pragma GCC unroll 8
            for (int corner = 0; corner < 8; ++corner) {
                const float value = xs[corner & 1] + ys[(corner >> 1) & 1] + zs[corner >> 2] + offset;
                low = Smaller(low, value);
                high = Larger(high, value);
            }
            lows[row] = low;
            highs[row] = high;
        }
        worldMin = Vector3(lows[0], lows[1], lows[2]);
        worldMax = Vector3(highs[0], highs[1], highs[2]);
    } else {
        MatrixIdentity(transform);
        MatrixIdentity(userMatrix);
        worldMin = min;
        worldMax = max;
    }
    halfExtent = worldMax.Subtract(worldMin) * 0.5f;
    center = worldMin.Add(halfExtent);
    radius = halfExtent.Length();
}

BoundingBox BoundingBox::Lerp(const BoundingBox& a, const BoundingBox& b, float t) {
    Vector3 center = a.center * (1.0f - t) + b.center * t;
    Vector3 halfExtent = a.halfExtent * (1.0f - t) + b.halfExtent * t;
    return BoundingBox(center.Subtract(halfExtent), center.Add(halfExtent));
}

bool BoundingBox::HasSameBits(const BoundingBox& other) const {
    auto same = [](const auto& a, const auto& b) {
        static_assert(sizeof a % 4 == 0, "four-byte fields only");
        return HaveSameBits(&a, &b, sizeof a);
    };
    return use == other.use && same(worldMin, other.worldMin) && same(worldMax, other.worldMax) &&
           same(center, other.center) && same(halfExtent, other.halfExtent) && same(radius, other.radius) &&
           same(min, other.min) && same(max, other.max) && same(transform, other.transform) &&
           same(userMatrix, other.userMatrix);
}

bool BoundingBox::IntersectsSegment(const Ray& ray) const {
    // Separating axes: the three box axes, then the three cross products of
    // the segment's direction with them.
    Vector3 middle = ray.origin.Add(ray.direction * 0.5f);
    Vector3 u = ray.direction.GetNormalized();
    float halfLength = ray.direction.Length() * 0.5f;
    Vector3 T = middle.Subtract(center);
    const Vector3& e = halfExtent;

    if (std::fabs(T.x) > halfLength * std::fabs(u.x) + e.x) return false;
    if (std::fabs(T.y) > halfLength * std::fabs(u.y) + e.y) return false;
    if (std::fabs(T.z) > halfLength * std::fabs(u.z) + e.z) return false;

    if (std::fabs(u.y * T.z - u.z * T.y) > e.y * std::fabs(u.z) + e.z * std::fabs(u.y)) return false;
    if (std::fabs(u.z * T.x - u.x * T.z) > e.x * std::fabs(u.z) + e.z * std::fabs(u.x)) return false;
    if (std::fabs(u.x * T.y - u.y * T.x) > e.x * std::fabs(u.y) + e.y * std::fabs(u.x)) return false;
    return true;
}

}  // namespace Brassmoth
