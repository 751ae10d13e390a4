#pragma once

#include "engine/Matrix4.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Plane.h"

namespace Brassmoth {

// The six inward-facing planes of a camera's view volume, taken from its
// projection and view matrices (in the render platform's row-vector layout).
// Owned by its camera and brought up to date by the camera's update.
class Frustum {
public:
    enum Side { Right, Left, Bottom, Top, Far, Near, SideCount };

    Frustum() = default;
    virtual ~Frustum() = default;

    // Rebuilds the planes from view · projection.
    void Update(const Matrix4& projection, const Matrix4& view);

    // False when the box's bounding sphere lies wholly behind any plane
    // (touching from behind counts as outside).
    bool ContainsSphere(const BoundingBox& box) const;

    const Plane& GetPlane(Side side) const { return planes[side]; }

private:
    Plane planes[SideCount];
};

}  // namespace Brassmoth
