#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

// A sphere of the given radius around centre, as a box.
BoundingBox Sphere(const Vector3& centre, float radius) {
    Vector3 half(radius, 0, 0);
    return BoundingBox(centre.Subtract(half), centre.Add(half));
}

// A right-handed perspective in row-vector layout, 90 degrees wide and high,
// looking down -z.
Matrix4 Perspective(float nearZ, float farZ) {
    Matrix4 m;
    m[0] = 1;
    m[5] = 1;
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    m[11] = -1;
    m[14] = -2 * farZ * nearZ / (farZ - nearZ);
    m[15] = 0;
    return m;
}

}  // namespace

TEST(FrustumTest, IdentityMatricesGiveTheUnitCube) {
    Frustum frustum;
    frustum.Update(Matrix4(), Matrix4());
    struct Expected {
        Frustum::Side side;
        Vector3 normal;
    };
    const Expected planes[] = {
        {Frustum::Right, {-1, 0, 0}}, {Frustum::Left, {1, 0, 0}},  {Frustum::Bottom, {0, 1, 0}},
        {Frustum::Top, {0, -1, 0}},   {Frustum::Far, {0, 0, -1}},  {Frustum::Near, {0, 0, 1}},
    };
    for (const Expected& e : planes) {
        const Plane& plane = frustum.GetPlane(e.side);
        EXPECT_FALSE(plane.GetNormal().NotEquals(e.normal)) << e.side;
        EXPECT_FLOAT_EQ(plane.GetD(), 1.0f) << e.side;
    }
}

TEST(FrustumTest, ContainsSphereRejectsSpheresWhollyBehindAPlane) {
    Frustum frustum;
    frustum.Update(Matrix4(), Matrix4());
    // Right plane x = 1; a sphere of radius 0.5 whose centre is exactly 0.5
    // beyond it only touches from outside.
    EXPECT_FALSE(frustum.ContainsSphere(Sphere(Vector3(1.5f, 0, 0), 0.5f)));
    EXPECT_TRUE(frustum.ContainsSphere(Sphere(Vector3(1.25f, 0, 0), 0.5f)));
    EXPECT_TRUE(frustum.ContainsSphere(Sphere(Vector3(1.4999f, 0, 0), 0.5f)));
    EXPECT_FALSE(frustum.ContainsSphere(Sphere(Vector3(0, 0, -3), 0.5f)));
    EXPECT_TRUE(frustum.ContainsSphere(Sphere(Vector3(0, 0, 0), 0.1f)));
    // Only the sphere counts: a long thin box whose sphere reaches in.
    EXPECT_TRUE(frustum.ContainsSphere(BoundingBox(Vector3(1.2f, -5, 0), Vector3(1.3f, 5, 0))));
}

TEST(FrustumTest, PerspectiveViewVolume) {
    Frustum frustum;
    frustum.Update(Perspective(1, 100), Matrix4());
    struct Case {
        const char* name;
        Vector3 centre;
        bool visible;
    } cases[] = {
        {"ahead", {0, 0, -10}, true},
        {"behind the eye", {0, 0, 10}, false},
        {"before the near plane", {0, 0, -0.5f}, false},
        {"beyond the far plane", {0, 0, -150}, false},
        {"right of the view", {20, 0, -10}, false},
        {"above the view", {0, 20, -10}, false},
        {"near the left edge", {-9.5f, 0, -10}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frustum.ContainsSphere(Sphere(c.centre, 0.1f)), c.visible) << c.name;
    }
}

TEST(FrustumTest, ViewMatrixMovesTheVolume) {
    // Row-vector view of an eye at x = 5: world points move by -5 in x.
    Matrix4 view;
    view[12] = -5;
    Frustum frustum;
    frustum.Update(Perspective(1, 100), view);
    EXPECT_TRUE(frustum.ContainsSphere(Sphere(Vector3(14, 0, -10), 0.1f)));
    EXPECT_FALSE(frustum.ContainsSphere(Sphere(Vector3(-6, 0, -10), 0.1f)));

    frustum.Update(Perspective(1, 100), Matrix4());
    EXPECT_FALSE(frustum.ContainsSphere(Sphere(Vector3(14, 0, -10), 0.1f)));
    EXPECT_TRUE(frustum.ContainsSphere(Sphere(Vector3(-6, 0, -10), 0.1f)));
}
