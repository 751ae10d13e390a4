/*
 * Checks the Quaternion type against independent formulas: a sixteen-term Hamilton product,
 * rotating a point through the matrix ToMatrix builds, and known axis-angle values. The cases pin
 * down conventions that are easy to flip. Multiply puts its argument on the left, and RotateX and
 * RotateZ apply their turn after the held rotation. ToMatrix ignores length, Normalize leaves
 * near-zero quaternions alone, and Slerp takes the shorter arc. ExpectQuaternion compares
 * component by component, so q and -q, which describe the same rotation, count as different
 * results.
 */
#include "engine/Quaternion.h"

#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using TestSupport::ExpectMatrixNear;
using TestSupport::ExpectVectorNear;

namespace {

const float PiRadians = 3.14159265358979f;

void ExpectQuaternion(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The Hamilton product q * p in its sixteen-product textbook form.
Quaternion Hamilton(const Quaternion& q, const Quaternion& p) {
    return Quaternion(q.w * p.x + q.x * p.w + q.y * p.z - q.z * p.y,
                      q.w * p.y - q.x * p.z + q.y * p.w + q.z * p.x,
                      q.w * p.z + q.x * p.y - q.y * p.x + q.z * p.w,
                      q.w * p.w - q.x * p.x - q.y * p.y - q.z * p.z);
}

// Applies q to a point by way of the matrix ToMatrix builds, so every test using this helper also
// depends on ToMatrix and Matrix4::MultiplyPoint.
Vector3 Rotate(const Quaternion& q, const Vector3& p) {
    Matrix4 m;
    q.ToMatrix(m);
    return m.MultiplyPoint(p);
}

}  // namespace

TEST(Quaternion, DefaultIsTheIdentity) {
    // A tolerance of zero demands exactly the components (0, 0, 0, 1).
    ExpectQuaternion(Quaternion(), Quaternion(0, 0, 0, 1), 0.0f);
}

TEST(Quaternion, FromAxisAngleNormalisesTheAxisAndFallsBackToIdentity) {
    struct Case {
        Vector3 axis;
        float angle;
        Quaternion expected;
    } cases[] = {
        {Vector3(0, 0, 0), 1.0f, Quaternion(0, 0, 0, 1)},
        {Vector3(0.00005f, 0, 0), 1.0f, Quaternion(0, 0, 0, 1)},
        {Vector3(0, 0, 2), PiRadians, Quaternion(0, 0, 1, std::cos(PiRadians / 2))},
        {Vector3(3, 0, 0), PiRadians / 2, Quaternion(std::sin(PiRadians / 4), 0, 0, std::cos(PiRadians / 4))},
        {Vector3(0, -1, 0), PiRadians / 3, Quaternion(0, -0.5f, 0, std::cos(PiRadians / 6))},
    };
    // Axes of length zero or 0.00005 give the identity. Other axes are scaled to unit length
    // first, so (0, 0, 2) with angle pi gives z = sin(pi/2) = 1 and w = cos(pi/2). Likewise (0,
    // -1, 0) with pi/3 gives y = -sin(pi/6) = -0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis (" << c.axis.x << ", " << c.axis.y << ", "
                                        << c.axis.z << ") angle " << c.angle);
        ExpectQuaternion(Quaternion::FromAxisAngle(c.axis, c.angle), c.expected);
    }
}

TEST(Quaternion, MultiplyMatchesTheHamiltonProductWithTheArgumentOnTheLeft) {
    const Quaternion values[] = {
        Quaternion(0, 0, 0, 1),           Quaternion(1, 2, 3, 4),
        Quaternion(-0.5f, 0.25f, 2, -1),  Quaternion::FromAxisAngle(Vector3(1, 1, 0), 0.8f),
        Quaternion(0, 0, 1, 0),           Quaternion(3, -1, 0.5f, 0.1f),
    };
    for (const Quaternion& q : values) {
        for (const Quaternion& p : values) {
            // p.Multiply(q) must equal q * p. All 36 ordered pairs are checked, including the
            // identity and quaternions that are not of unit length, with a looser tolerance
            // because their components are larger.
            ExpectQuaternion(p.Multiply(q), Hamilton(q, p), 1e-5f);
        }
    }
}

TEST(Quaternion, RotateXComposesAfterTheHeldRotation) {
    Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 0, 1), PiRadians / 2);
    q.RotateX(PiRadians / 2);
    // Z first takes x to y, then X takes y to z.
    ExpectVectorNear(Rotate(q, Vector3(1, 0, 0)), Vector3(0, 0, 1));

    Quaternion r = Quaternion::FromAxisAngle(Vector3(1, 0, 0), PiRadians / 2);
    r.RotateZ(PiRadians / 2);
    // X first keeps x, then Z takes x to y.
    ExpectVectorNear(Rotate(r, Vector3(1, 0, 0)), Vector3(0, 1, 0));
}

TEST(Quaternion, ToMatrixGivesAPureRotationForAnyLength) {
    Matrix4 m;
    // A pure scalar of length 2 still yields the identity matrix, so the matrix does not grow with
    // the quaternion's length.
    Quaternion(0, 0, 0, 2).ToMatrix(m);
    EXPECT_TRUE(m.IsIdentity());

    const float angles[] = {0.3f, -1.2f, PiRadians};
    for (float angle : angles) {
        Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 0, 1), angle);
        // Scaling all four components by 3 multiplies the length squared by 9. The matrix must
        // still match MatrixRotationZ for the same angle.
        Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        Matrix4 expected = MatrixRotationZ(angle);
        for (const Quaternion& candidate : {q, scaled}) {
            candidate.ToMatrix(m);
            ExpectMatrixNear(m, expected);
        }
    }
}

TEST(Quaternion, NormalizeScalesToUnitLengthUnlessTiny) {
    Quaternion q(0, 0, 3, 4);
    q.Normalize();
    // (0, 0, 3, 4) has length 5, so dividing by it gives 0.6 and 0.8.
    ExpectQuaternion(q, Quaternion(0, 0, 0.6f, 0.8f));
    // 1 + 4 + 9 + 16 = 30.
    EXPECT_NEAR(Quaternion(1, 2, 3, 4).LengthSquared(), 30.0f, 1e-6f);

    Quaternion tiny(0.00005f, 0, 0, 0);
    tiny.Normalize();
    // A length of 0.00005 falls under the cut-off, and the zero tolerance checks that the
    // components are left exactly as they were.
    ExpectQuaternion(tiny, Quaternion(0.00005f, 0, 0, 0), 0.0f);
}

TEST(Quaternion, SlerpTakesTheShorterArc) {
    Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.9f);
    ExpectQuaternion(Quaternion::Slerp(q, q, 0.3f), q);
    // -q is the same rotation as q. Interpolating toward it must stay at q, signs included,
    // instead of swinging round the long way.
    ExpectQuaternion(Quaternion::Slerp(q, Quaternion(-q.x, -q.y, -q.z, -q.w), 0.3f), q);

    Quaternion start;
    Quaternion end = Quaternion::FromAxisAngle(Vector3(0, 0, 1), PiRadians / 2);
    struct Case {
        float t;
        float angle;
    } cases[] = {{0.0f, 0.0f}, {0.5f, PiRadians / 4}, {0.25f, PiRadians / 8}, {1.0f, PiRadians / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        // From the identity to a quarter turn about z, the angle grows linearly with t, so t =
        // 0.25 gives pi/8.
        ExpectQuaternion(Quaternion::Slerp(start, end, c.t),
                         Quaternion::FromAxisAngle(Vector3(0, 0, 1), c.angle), 1e-5f);
    }
    // Negated target: the same rotation reached the short way.
    ExpectQuaternion(Quaternion::Slerp(start, Quaternion(-end.x, -end.y, -end.z, -end.w), 0.5f),
                     Quaternion::FromAxisAngle(Vector3(0, 0, 1), PiRadians / 4), 1e-5f);
}
