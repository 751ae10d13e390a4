/*
 * Extracts the six frustum planes from the combined view-projection matrix and tests bounding
 * spheres against them.
 */
#include "engine/render/Frustum.h"

namespace Brassmoth {

void Frustum::Update(const Matrix4& projection, const Matrix4& view) {
    Matrix4 m = view.Multiply(projection);
    // Column k of the row-vector matrix is (m[k], m[4 + k], m[8 + k], m[12 + k]).
    auto setPlane = [&](Side side, int column, float sign) {
        // Each plane is column 3 plus or minus column k. Left is w + x, so a point is inside it
        // when x >= -w.
        planes[side].Set(m[3] + sign * m[column], m[7] + sign * m[4 + column],
                         m[11] + sign * m[8 + column], m[15] + sign * m[12 + column]);
    };
    setPlane(Right, 0, -1.0f);
    setPlane(Left, 0, 1.0f);
    setPlane(Bottom, 1, 1.0f);
    setPlane(Top, 1, -1.0f);
    setPlane(Far, 2, -1.0f);
    setPlane(Near, 2, 1.0f);
}

bool Frustum::ContainsSphere(const BoundingBox& box) const {
    for (const Plane& plane : planes) {
        if (plane.GetDistance(box.GetCenter()) <= -box.GetRadius()) {
            return false;
        }
    }
    return true;
}

}  // namespace Brassmoth
