#pragma once

#include "engine/Ray.h"
#include "engine/Vector3.h"

namespace Brassmoth {

// An oriented plane a·x + b·y + c·z + d = 0. A point is in front when the
// left side is positive. Set and SetFromPoints leave the plane normalised,
// so GetDistance is then a true signed distance.
class Plane {
public:
    Plane() = default;
    virtual ~Plane() = default;

    const Vector3& GetNormal() const { return normal; }
    float GetD() const { return d; }

    // Signed distance of a point; positive in front.
    float GetDistance(const Vector3& point) const;

    // Divides the normal and d by the normal's length; a normal shorter than
    // the math tolerance is left as it is.
    void Normalize();
    void Set(float a, float b, float c, float newD);
    // The normal faces the side from which p1, p2, p3 run counter-clockwise.
    void SetFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3);

    // Intersects the ray's line with the plane. False, leaving t alone, when
    // the ray runs along the plane; otherwise t is written (hit point =
    // origin + direction * t) and the result is true only for t > 0.
    bool IntersectRay(const Ray& ray, float& t) const;

private:
    Vector3 normal;
    float d = 0.0f;
};

// Whether p, taken to lie in the triangle's plane, is inside the triangle
// a, b, c; edges and corners count as inside. The test runs in the two axes
// the plane's normal spans least. A degenerate triangle is not detected.
bool IsPointInTriangle(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c,
                       const Vector3& p);

}  // namespace Brassmoth
