/*
 * Checks Matrix4 and its helpers: the identity tolerance, row-by-column multiply, the translation
 * and rotation builders, point, ray and four-component transforms, and inversion. Elements are
 * addressed as m[row * 4 + column], and the expected values show that points are treated as column
 * vectors, with translation in the last column.
 */
#include "engine/Matrix4.h"

#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using TestSupport::ExpectMatrixNear;
using TestSupport::ExpectVectorNear;

namespace {

const float Pi = 3.14159265358979f;

// Fills m from index 0 in the order given, so each list reads row by row.
Matrix4 FromElements(std::initializer_list<float> elements) {
    Matrix4 out;
    int i = 0;
    for (float e : elements) {
        out.m[i++] = e;
    }
    return out;
}

// A matrix without symmetry, so a transposed multiply or transform gives different numbers.
const Matrix4 General = FromElements({2, 0.5f, -1, 3, 1, 4, 0.25f, -2, 0, -3, 5, 1, 0.5f, 1, 2, 6});

}  // namespace

TEST(Matrix4, IsIdentityAllowsTheToleranceInEveryElement) {
    struct Case {
        int element;
        float offset;
        bool identity;
    } cases[] = {
        {3, 0.00009f, true}, {3, 0.0002f, false}, {0, -0.00009f, true}, {0, -0.0002f, false},
        {12, 0.0002f, false}, {15, 0.0002f, false}, {10, 0.00009f, true},
    };
    // An offset of 0.00009 still counts as identity and 0.0002 does not, so the tolerance lies
    // between them; elements 12 and 15 show the bottom row is checked too.
    for (const Case& c : cases) {
        Matrix4 m;
        MatrixIdentity(m);
        m.m[c.element] += c.offset;
        EXPECT_EQ(m.IsIdentity(), c.identity) << "element " << c.element << " off by " << c.offset;
    }
    // A default-constructed matrix is the identity.
    EXPECT_TRUE(Matrix4().IsIdentity());
}

TEST(Matrix4, MultiplyIsRowByColumnInTheWrittenOrder) {
    Matrix4 b = FromElements({1, 2, 3, 4, -1, 0.5f, 2, 0, 3, 1, -2, 1, 0, 0, 1, 2});
    Matrix4 product = General.Multiply(b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float expected = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // The expected sum is built in the same k order from 0.0f, so EXPECT_EQ can demand
                // exact float equality.
                expected = expected + General.m[r * 4 + k] * b.m[k * 4 + c];
            }
            EXPECT_EQ(product.m[r * 4 + c], expected) << "row " << r << " column " << c;
        }
    }
    // Multiplying by the identity must also be exact.
    ExpectMatrixNear(General * Matrix4(), General, 0.0f);
}

TEST(Matrix4, BuildersPutTranslationAndRotationWhereColumnVectorsNeedThem) {
    Matrix4 t = MatrixTranslation(Vector3(1, 2, 3));
    // Translation sits in elements 3, 7 and 11, the last column.
    ExpectMatrixNear(t, FromElements({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}), 0.0f);
    ExpectVectorNear(t.MultiplyPoint(Vector3(1, 1, 1)), Vector3(2, 3, 4));

    Matrix4 r = MatrixRotationZ(Pi / 2);
    ExpectVectorNear(r.MultiplyPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));
    ExpectVectorNear(r.MultiplyPoint(Vector3(0, 1, 0)), Vector3(-1, 0, 0));
    // A Z rotation puts -sin at row 0 column 1 and sin at row 1 column 0, turning x toward y.
    EXPECT_EQ(r.m[1], -std::sin(Pi / 2));
    EXPECT_EQ(r.m[4], std::sin(Pi / 2));

    Matrix4 m = General;
    MatrixIdentity(m);
    EXPECT_TRUE(m.IsIdentity());
}

TEST(Matrix4, TranslateActsOnPointsBeforeTheMatrix) {
    Matrix4 m = MatrixRotationZ(Pi / 2);
    // Translate applies before the existing matrix: the origin first moves to (1, 0, 0) and is
    // then rotated to (0, 1, 0).
    m.Translate(Vector3(1, 0, 0));
    ExpectVectorNear(m.MultiplyPoint(Vector3(0, 0, 0)), Vector3(0, 1, 0));
    Vector3 out;
    m.TransformPoint(Vector3(1, 0, 5), out);
    // (1, 0, 5) moves to (2, 0, 5) and then turns to (0, 2, 5); a Z rotation leaves z as it is.
    ExpectVectorNear(out, Vector3(0, 2, 5));
}

TEST(Matrix4, TransformRayMovesTheOriginButNotTheDirectionUnderTranslation) {
    Ray ray(Vector3(1, 2, 3), Vector3(0, 0, -10));
    Ray moved = MatrixTranslation(Vector3(5, -1, 2)).TransformRay(ray);
    ExpectVectorNear(moved.origin, Vector3(6, 1, 5));
    // The direction is transformed without the translation column, so the -10 along z is kept.
    ExpectVectorNear(moved.direction, Vector3(0, 0, -10));

    Ray turned = MatrixRotationZ(Pi / 2).TransformRay(Ray(Vector3(1, 0, 0), Vector3(2, 0, 0)));
    ExpectVectorNear(turned.origin, Vector3(0, 1, 0));
    // A rotation does turn the direction, and its length of 2 is kept.
    ExpectVectorNear(turned.direction, Vector3(0, 2, 0));

    // A default Ray has a zero origin and direction, and Set replaces both.
    Ray empty;
    ExpectVectorNear(empty.origin, Vector3(0, 0, 0));
    ExpectVectorNear(empty.direction, Vector3(0, 0, 0));
    empty.Set(Vector3(1, 1, 1), Vector3(0, 1, 0));
    ExpectVectorNear(empty.direction, Vector3(0, 1, 0));
}

TEST(Matrix4, TransformVector4UsesAllFourRows) {
    Vector4 v = General.TransformVector4(Vector4(1, 2, 3, 4));
    // Each component is a row of General dotted with (1, 2, 3, 4); row 0 gives 2*1 + 0.5*2 - 1*3 +
    // 3*4 = 12.
    EXPECT_FLOAT_EQ(v.x, 2 + 1 - 3 + 12);
    EXPECT_FLOAT_EQ(v.y, 1 + 8 + 0.75f - 8);
    EXPECT_FLOAT_EQ(v.z, 0 - 6 + 15 + 4);
    EXPECT_FLOAT_EQ(v.w, 0.5f + 2 + 6 + 24);
}

TEST(Matrix4, InvertUndoesTheMatrix) {
    Matrix4 rotatedAndMoved = MatrixRotationZ(0.7f);
    rotatedAndMoved.Translate(Vector3(3, -2, 1));
    // Identity, pure translation, pure rotation, both combined, the general matrix, a row
    // permutation with a zero diagonal and a non-uniform scale; each inverse must give the
    // identity on either side within IsIdentity's tolerance.
    const Matrix4 cases[] = {
        Matrix4(),
        MatrixTranslation(Vector3(3, -4, 5)),
        MatrixRotationZ(1.1f),
        rotatedAndMoved,
        General,
        FromElements({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}),
        FromElements({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}),
    };
    for (const Matrix4& original : cases) {
        Matrix4 inverse = original;
        inverse.Invert();
        EXPECT_TRUE(original.Multiply(inverse).IsIdentity());
        EXPECT_TRUE(inverse.Multiply(original).IsIdentity());
    }

    Matrix4 inverse = MatrixTranslation(Vector3(3, -4, 5));
    inverse.Invert();
    // Inverting a translation negates its offsets.
    ExpectMatrixNear(inverse, MatrixTranslation(Vector3(-3, 4, -5)), 1e-6f);
}
