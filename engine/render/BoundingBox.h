#pragma once

#include "engine/Matrix4.h"
#include "engine/Ray.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Brassmoth {

// The box record of models, cells, particle systems and GUI windows: a local
// axis-aligned box, an optional transform, and the world-space box, centre,
// half-extent and bounding-sphere radius derived from them. A plain value:
// every operation that changes min, max or the transform recomputes the
// derived fields. Everything starts at zero; both matrices start as the
// identity. The use field belongs to the box's owner (a particle system's
// emitter box is used while it is 1); no operation of the box changes it
// except the copies, which carry it.
// Whether two runs of bytes, four-byte fields each (floats, 32-bit integers),
// hold the same bits: a NaN equals the same NaN, and 0 is not -0. What a
// pure function computes from such inputs is then the same too.
inline bool HaveSameBits(const void* a, const void* b, std::size_t bytes) {
    // Word by word in place of memcmp, which the checked builds route
    // through a costly interceptor; frames compare hundreds of boxes.
    // Inline, so that a comparison of known size unrolls.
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

class BoundingBox {
public:
    BoundingBox() = default;
    BoundingBox(const Vector3& min, const Vector3& max);
    BoundingBox(const BoundingBox& other) = default;
    BoundingBox& operator=(const BoundingBox& other) = default;

    // Copies every field, both matrices included.
    void Assign(const BoundingBox& other) { *this = other; }

    // New local bounds without a transform (both matrices become identity).
    void SetBounds(const Vector3& newMin, const Vector3& newMax);
    // Transforms the local bounds by matrix.
    void SetMatrix(const Matrix4& matrix);
    // Grows the local bounds to hold the other box's world bounds; the
    // transform is dropped, so the merged box is in world space.
    void Merge(const BoundingBox& other);
    // Rebuilds world min/max, centre, half-extent and radius, through the
    // transform when useTransform is set, otherwise resetting both matrices.
    void Recompute(bool useTransform);

    // Interpolates centre and half-extent; the result carries no transform.
    static BoundingBox Lerp(const BoundingBox& a, const BoundingBox& b, float t);

    // Whether every field, both matrices and the use included, holds the
    // same bits as other's (so a NaN equals the same NaN, and 0 is not -0).
    bool HasSameBits(const BoundingBox& other) const;

    // Whether the segment from ray.origin to ray.origin + ray.direction
    // overlaps the world box; touching counts.
    bool IntersectsSegment(const Ray& ray) const;

    const Vector3& GetMin() const { return min; }
    const Vector3& GetMax() const { return max; }
    const Matrix4& GetMatrix() const { return transform; }
    const Vector3& GetWorldMin() const { return worldMin; }
    const Vector3& GetWorldMax() const { return worldMax; }
    const Vector3& GetCenter() const { return center; }
    const Vector3& GetHalfExtent() const { return halfExtent; }
    float GetRadius() const { return radius; }

    // The screen extents of a window model: the world minimum and maximum x
    // and y, which for a model drawn through the GUI's orthographic camera
    // are GUI units from the bottom-left corner of the virtual screen.
    Vector2 GetScreenMin() const { return Vector2(worldMin.x, worldMin.y); }
    Vector2 GetScreenMax() const { return Vector2(worldMax.x, worldMax.y); }

    void SetUse(std::uint8_t value) { use = value; }
    std::uint8_t GetUse() const { return use; }

    // Carried with the box for its owner; the box's own operations never
    // read it, and it is reset to identity together with the transform.
    Matrix4 userMatrix;

private:
    Vector3 min;
    Vector3 max;
    Matrix4 transform;
    Vector3 worldMin;
    Vector3 worldMax;
    Vector3 center;
    Vector3 halfExtent;
    float radius = 0.0f;
    std::uint8_t use = 0;
};

}  // namespace Brassmoth
