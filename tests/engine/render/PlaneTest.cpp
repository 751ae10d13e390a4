#include "engine/render/Plane.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

TEST(PlaneTest, SetNormalises) {
    Plane plane;
    plane.Set(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(plane.GetNormal().z, 1.0f);
    EXPECT_FLOAT_EQ(plane.GetD(), 2.0f);
    EXPECT_FLOAT_EQ(plane.GetDistance(Vector3(5, 5, 1)), 3.0f);
    EXPECT_FLOAT_EQ(plane.GetDistance(Vector3(0, 0, -3)), -1.0f);

    // A normal too short to normalise is kept as given.
    plane.Set(0, 0.00005f, 0, 3);
    EXPECT_FLOAT_EQ(plane.GetNormal().y, 0.00005f);
    EXPECT_FLOAT_EQ(plane.GetD(), 3.0f);
}

TEST(PlaneTest, SetFromPointsFacesTheCounterClockwiseSide) {
    Plane plane;
    plane.SetFromPoints(Vector3(0, 0, 2), Vector3(3, 0, 2), Vector3(0, 3, 2));
    EXPECT_NEAR(plane.GetNormal().x, 0.0f, 1e-6f);
    EXPECT_NEAR(plane.GetNormal().y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(plane.GetNormal().z, 1.0f);
    EXPECT_FLOAT_EQ(plane.GetD(), -2.0f);
    EXPECT_GT(plane.GetDistance(Vector3(1, 1, 5)), 0.0f);

    plane.SetFromPoints(Vector3(0, 0, 2), Vector3(0, 3, 2), Vector3(3, 0, 2));
    EXPECT_FLOAT_EQ(plane.GetNormal().z, -1.0f);
    EXPECT_LT(plane.GetDistance(Vector3(1, 1, 5)), 0.0f);
}

TEST(PlaneTest, IntersectRayReportsOnlyHitsAhead) {
    Plane plane;
    plane.Set(0, 0, 1, -2);  // z = 2

    float t = -99.0f;
    EXPECT_TRUE(plane.IntersectRay(Ray(Vector3(1, 1, 0), Vector3(0, 0, 4)), t));
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Starting on the plane: t = 0 is not ahead.
    t = -99.0f;
    EXPECT_FALSE(plane.IntersectRay(Ray(Vector3(1, 1, 2), Vector3(0, 0, 1)), t));
    EXPECT_EQ(t, 0.0f);

    // Pointing away: the hit lies behind the origin.
    t = -99.0f;
    EXPECT_FALSE(plane.IntersectRay(Ray(Vector3(0, 0, 0), Vector3(0, 0, -1)), t));
    EXPECT_FLOAT_EQ(t, -2.0f);

    // Parallel: nothing is written.
    t = -99.0f;
    EXPECT_FALSE(plane.IntersectRay(Ray(Vector3(0, 0, 0), Vector3(1, 1, 0.00001f)), t));
    EXPECT_EQ(t, -99.0f);
}


TEST(PlaneTest, IsPointInTriangleCountsEdgesAndCorners) {
    // One triangle per projection: a normal along z (x, y kept), along y
    // (x, z kept) and along x (y, z kept), with the same layout in the kept axes.
    struct Layout {
        const char* name;
        Vector3 (*place)(float first, float second);
    };
    const Layout layouts[] = {
        {"xy", [](float a, float b) { return Vector3(a, b, 3); }},
        {"xz", [](float a, float b) { return Vector3(a, 3, b); }},
        {"yz", [](float a, float b) { return Vector3(3, a, b); }},
    };
    struct Point {
        const char* name;
        float first;
        float second;
        bool inside;
    };
    const Point points[] = {
        {"corner a", 0, 0, true},       {"corner b", 4, 0, true},
        {"corner c", 0, 4, true},       {"on edge ab", 2, 0, true},
        {"on hypotenuse", 2, 2, true},  {"inside", 1, 1, true},
        {"beyond hypotenuse", 2.5f, 2, false},
        {"left of ac", -0.5f, 1, false}, {"below ab", 1, -0.5f, false},
        {"far away", 10, 10, false},
    };
    for (const Layout& layout : layouts) {
        Vector3 a = layout.place(0, 0);
        Vector3 b = layout.place(4, 0);
        Vector3 c = layout.place(0, 4);
        Plane plane;
        plane.SetFromPoints(a, b, c);
        for (const Point& point : points) {
            EXPECT_EQ(IsPointInTriangle(plane, a, b, c, layout.place(point.first, point.second)),
                      point.inside)
                << layout.name << ": " << point.name;
        }
    }
}

TEST(PlaneTest, IsPointInTriangleHandlesAVerticalFirstEdge) {
    // b - a has no extent in the first kept axis, which takes the second formula.
    Vector3 a(0, 0, 0), b(0, 4, 0), c(4, 0, 0);
    Plane plane;
    plane.SetFromPoints(a, b, c);
    EXPECT_TRUE(IsPointInTriangle(plane, a, b, c, Vector3(1, 1, 0)));
    EXPECT_TRUE(IsPointInTriangle(plane, a, b, c, Vector3(0, 2, 0)));
    EXPECT_FALSE(IsPointInTriangle(plane, a, b, c, Vector3(3, 3, 0)));
    EXPECT_FALSE(IsPointInTriangle(plane, a, b, c, Vector3(-1, 1, 0)));
}

TEST(PlaneTest, IsPointInTriangleProjectsTiltedTriangles) {
    // A tilted triangle whose normal leans mostly along z is tested in x, y.
    Vector3 a(0, 0, 0), b(4, 0, 1), c(0, 4, 1);
    Plane plane;
    plane.SetFromPoints(a, b, c);
    EXPECT_TRUE(IsPointInTriangle(plane, a, b, c, Vector3(1, 1, 0.5f)));
    EXPECT_FALSE(IsPointInTriangle(plane, a, b, c, Vector3(3, 3, 1.5f)));
}
