#include "engine/render/BoundingBox.h"

#include <cmath>
#include <cstring>

namespace Brassmoth {

namespace {

// Start values of the world bounds before the transformed corners pull them in.
constexpr float WorldLimit = 100000.0f;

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
        worldMin = Vector3(WorldLimit, WorldLimit, WorldLimit);
        worldMax = Vector3(-WorldLimit, -WorldLimit, -WorldLimit);
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 local((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                          (corner & 4) ? max.z : min.z);
            Vector3 world;
            transform.TransformPoint(local, world);
            worldMin = Vector3(std::fmin(worldMin.x, world.x), std::fmin(worldMin.y, world.y),
                               std::fmin(worldMin.z, world.z));
            worldMax = Vector3(std::fmax(worldMax.x, world.x), std::fmax(worldMax.y, world.y),
                               std::fmax(worldMax.z, world.z));
        }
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

bool HaveSameBits(const void* a, const void* b, std::size_t bytes) {
    // Word by word in place of memcmp, which the checked builds route
    // through a costly interceptor; frames compare hundreds of boxes.
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, left + i, 8);
        std::memcpy(&y, right + i, 8);
        if (x != y)
            return false;
    }
    if (i + 4 <= bytes) {
        std::uint32_t x, y;
        std::memcpy(&x, left + i, 4);
        std::memcpy(&y, right + i, 4);
        return x == y;
    }
    return true;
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
