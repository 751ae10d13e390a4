/*
 * Holds the plane maths: signed distance, normalisation, building a plane from coefficients or
 * from three points, ray intersection, and a point-in-triangle test done in two dimensions. Set
 * and SetFromPoints write raw coefficients and then call Normalize, so GetDistance gives a true
 * distance only after one of them.
 */
#include "engine/render/Plane.h"

#include <cmath>

namespace Brassmoth {

float Plane::GetDistance(const Vector3& point) const {
    // With a unit normal the result is a signed distance: normal (0,0,1) and d = -2 give 3 for the
    // point (0,0,5).
    return normal.Dot(point) + d;
}

void Plane::Normalize() {
    float length = normal.Length();
    // A near-zero normal, as collinear points give, is left unscaled rather than divided by almost
    // nothing.
    if (length >= MathTolerance) {
        normal /= length;
        d /= length;
    }
}

void Plane::Set(float a, float b, float c, float newD) {
    normal = Vector3(a, b, c);
    d = newD;
    Normalize();
}

void Plane::SetFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // The cross product of the edges p1→p2 and p1→p3. Collinear points give a zero normal, which
    // Normalize then leaves as it is.
    normal = p2.Subtract(p1).Cross(p3.Subtract(p1));
    // Chosen so that p1, and so the whole triangle, lies at distance zero.
    d = -normal.Dot(p1);
    Normalize();
}

bool Plane::IntersectRay(const Ray& ray, float& t) const {
    float along = normal.Dot(ray.direction);
    if (std::fabs(along) < MathTolerance) {
        return false;
    }
    // Solves normal·(origin + t·direction) + d = 0. With normal (0,0,1), d = 0, origin (0,0,5) and
    // direction (0,0,-1): along = -1, so t = -5 / -1 = 5.
    t = -(normal.Dot(ray.origin) + d) / along;
    return t > 0.0f;
}

namespace {

// The two coordinates of v that survive dropping the axis picked by IsPointInTriangle.
struct PlanePoint {
    float u;
    float v;
};

}  // namespace

bool IsPointInTriangle(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& c,
                       const Vector3& p) {
    const Vector3& n = plane.GetNormal();
    float nx = std::fabs(n.x);
    float ny = std::fabs(n.y);
    float nz = std::fabs(n.z);
    float largest = std::fmax(nx, std::fmax(ny, nz));

    // Drop the axis the normal points along most; ties prefer x, then y.
    auto project = [&](const Vector3& v) -> PlanePoint {
        if (std::fabs(largest - nx) < MathTolerance) {
            return {v.y, v.z};
        }
        if (std::fabs(largest - ny) < MathTolerance) {
            return {v.x, v.z};
        }
        return {v.x, v.y};
    };

    PlanePoint P = project(p.Subtract(a));
    PlanePoint B = project(b.Subtract(a));
    PlanePoint C = project(c.Subtract(a));

    float s;
    float t;
    // Solves P = s·C + t·B in the projected plane. Multiplying the u equation by B.v and the v
    // equation by B.u, then subtracting, removes t and leaves s. The negated range test below also
    // rejects a NaN s.
    if (std::fabs(B.u) >= MathTolerance) {
        s = (P.v * B.u - P.u * B.v) / (C.v * B.u - C.u * B.v);
        if (!(s >= 0.0f && s <= 1.0f)) {
            return false;
        }
        t = (P.u - s * C.u) / B.u;
    } else {
        // With B.u near zero the u equation reduces to P.u = s·C.u, so s comes from it alone, and
        // t comes from the v equation.
        s = P.u / C.u;
        if (!(s >= 0.0f && s <= 1.0f)) {
            return false;
        }
        t = (P.v - s * C.v) / B.v;
    }
    // Inside when both weights are non-negative and their sum is at most 1. The range of s was
    // checked above so the test can exit early.
    return t >= 0.0f && s + t <= 1.0f;
}

}  // namespace Brassmoth
