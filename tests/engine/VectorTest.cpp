/*
 * Checks the Vector2, Vector3 and Vector4 value types and IsPowerOfTwo with table-driven cases,
 * and compares computed vectors through TestSupport::ExpectVectorNear. The comparison tests move
 * one component at a time, so the tolerance check of each component is covered in every vector
 * size that has that component. The arithmetic tests confirm that the plain forms return new
 * vectors and leave their operands unchanged, while the Assign forms change the left-hand vector.
 */
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Brassmoth;
using TestSupport::ExpectVectorNear;

namespace {

// NaN is used to check that a NaN difference counts as "not different" and that IsBetween rejects
// a NaN point.
const float NaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(Vector, NotEqualsComparesEachComponentAgainstTheTolerance) {
    struct Case {
        float offset;
        bool differs;
    } cases[] = {
        {0.0f, false}, {0.00005f, false}, {-0.00005f, false}, {0.0002f, true}, {-0.0002f, true},
        {NaN, false},  // a NaN difference counts as equal
    };
    for (const Case& c : cases) {
        for (int component = 0; component < 4; ++component) {
            SCOPED_TRACE(testing::Message() << "offset " << c.offset << " in component " << component);
            float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            // The offset goes into just one component, so a difference is found only if that
            // component is compared.
            v[component] += c.offset;
            // The cases put the tolerance between 0.00005 and 0.0002: offsets of 0.00005 either
            // way compare equal, and 0.0002 either way differ.
            EXPECT_EQ(Vector4(1, 1, 1, 1).NotEquals(Vector4(v[0], v[1], v[2], v[3])), c.differs);
            EXPECT_EQ(Vector4(1, 1, 1, 1) != Vector4(v[0], v[1], v[2], v[3]), c.differs);
            // Vector3 and Vector2 have fewer components, so the later positions are checked only
            // on Vector4.
            if (component < 3) {
                EXPECT_EQ(Vector3(1, 1, 1).NotEquals(Vector3(v[0], v[1], v[2])), c.differs);
            }
            if (component < 2) {
                EXPECT_EQ(Vector2(1, 1).NotEquals(Vector2(v[0], v[1])), c.differs);
            }
        }
    }
}

TEST(Vector, Vector2AssignOperationsWorkComponentWise) {
    Vector2 v(6, 8);
    v.AddAssign(Vector2(2, -4));
    EXPECT_EQ(v.x, 8.0f);
    EXPECT_EQ(v.y, 4.0f);
    v.MultiplyAssign(Vector2(0.5f, 3));
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 12.0f);
    v.DivideAssign(Vector2(2, 4));
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.y, 3.0f);
    v.Assign(Vector2(-1, 7));
    EXPECT_EQ(v.x, -1.0f);
    EXPECT_EQ(v.y, 7.0f);
}

TEST(Vector, Vector3ArithmeticLeavesOperandsAndAssignsChangeTheLeft) {
    const Vector3 a(1, 2, 3);
    const Vector3 b(4, -5, 6);
    ExpectVectorNear(a.Add(b), Vector3(5, -3, 9));
    ExpectVectorNear(a.Subtract(b), Vector3(-3, 7, -3));
    ExpectVectorNear(a.Multiply(b), Vector3(4, -10, 18));
    // Dividing by a vector works per component: (4, -5, 6) / (2, 5, -3) = (2, -1, -2).
    ExpectVectorNear(b.Divide(Vector3(2, 5, -3)), Vector3(2, -1, -2));
    ExpectVectorNear(b.Divide(2.0f), Vector3(2, -2.5f, 3));
    ExpectVectorNear(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(a.Dot(b), 4.0f - 10.0f + 18.0f);
    // Every call above was made on the const a, which still holds its starting values.
    ExpectVectorNear(a, Vector3(1, 2, 3));

    Vector3 v = a;
    v.AddAssign(b);
    ExpectVectorNear(v, Vector3(5, -3, 9));
    v.MultiplyAssign(Vector3(2, 2, -1));
    ExpectVectorNear(v, Vector3(10, -6, -9));
    v.DivideAssign(Vector3(5, 3, 9));
    ExpectVectorNear(v, Vector3(2, -2, -1));
    // The scalar divide also applies to each component: (2, -2, -1) / -2 = (-1, 1, 0.5).
    v.DivideAssign(-2.0f);
    ExpectVectorNear(v, Vector3(-1, 1, 0.5f));
}

TEST(Vector, CrossFollowsTheRightHandRule) {
    ExpectVectorNear(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    ExpectVectorNear(Vector3(0, 1, 0).Cross(Vector3(1, 0, 0)), Vector3(0, 0, -1));
    // (1,2,3) × (4,5,6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
    ExpectVectorNear(Vector3(1, 2, 3).Cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3));
}

TEST(Vector, NormalizeScalesToTheGivenLengthAndLeavesTinyVectors) {
    struct Case {
        Vector3 start;
        float length;
        Vector3 expected;
    } cases[] = {
        {Vector3(0, 0, 0), 1.0f, Vector3(0, 0, 0)},
        {Vector3(3, 0, 4), 1.0f, Vector3(0.6f, 0, 0.8f)},
        {Vector3(3, 0, 4), 10.0f, Vector3(6, 0, 8)},
        {Vector3(0, -2, 0), 0.5f, Vector3(0, -0.5f, 0)},
        // Length over target below the tolerance: unchanged.
        {Vector3(0.00005f, 0, 0), 1.0f, Vector3(0.00005f, 0, 0)},
        {Vector3(1, 0, 0), 20000.0f, Vector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.start.x << ", " << c.start.y << ", "
                                        << c.start.z << ") to " << c.length);
        Vector3 v = c.start;
        // Normalize(length) scales v to that length: (3, 0, 4) has length 5, so scaling to 10
        // gives (6, 0, 8); (1, 0, 0) to 20000 gives a ratio of 1/20000 = 0.00005, which is below
        // the tolerance, so the vector stays as it is.
        v.Normalize(c.length);
        ExpectVectorNear(v, c.expected);
    }
    ExpectVectorNear(Vector3(3, 0, 4).GetNormalized(), Vector3(0.6f, 0, 0.8f));
    EXPECT_NEAR(Vector3(3, 0, 4).Length(), 5.0f, 1e-6f);
}

TEST(Vector, IsBetweenIncludesTheEndsAndRejectsPointsBeyond) {
    const Vector3 a(0, 0, 0);
    const Vector3 b(2, 4, 0);
    struct Case {
        Vector3 point;
        bool between;
    } cases[] = {
        {Vector3(0, 0, 0), true},   {Vector3(2, 4, 0), true},   {Vector3(1, 2, 0), true},
        {Vector3(3, 6, 0), false},  {Vector3(-1, -2, 0), false}, {Vector3(NaN, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.point.IsBetween(a, b), c.between);
        // Swapping the ends gives the same answer, so the result does not depend on which end
        // comes first.
        EXPECT_EQ(c.point.IsBetween(b, a), c.between);
    }
}

TEST(Vector, Vector4SetMultiplyAndDot) {
    Vector4 v;
    v.Set(1, -2, 3, 0.5f);
    Vector4 doubled = v.Multiply(2.0f);
    EXPECT_FALSE(doubled.NotEquals(Vector4(2, -4, 6, 1)));
    EXPECT_FALSE(v.NotEquals(Vector4(1, -2, 3, 0.5f)));
    // 1 − 2 + 3 + 0.5·2 = 3.
    EXPECT_EQ(v.Dot(Vector4(1, 1, 1, 2)), 3.0f);
    Vector4 copy;
    copy.Assign(v);
    EXPECT_FALSE(copy.NotEquals(v));
}

TEST(Vector, IsPowerOfTwoAcceptsZeroAndPowersUpTo65536) {
    struct Case {
        std::uint32_t n;
        bool power;
    } cases[] = {
        {0, true},       {1, true},       {2, true},       {64, true},          {65536, true},
        {3, false},      {6, false},      {65535, false},  {131072, false},     {0x80000000u, false},
        {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        // Zero is accepted and 65536 is the largest power accepted; 131072 and 0x80000000 are
        // powers of two yet are rejected.
        EXPECT_EQ(IsPowerOfTwo(c.n), c.power) << c.n;
    }
}
