#pragma once

#include "engine/Ray.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace Brassmoth {

// A row-major 4 x 4 float matrix: element r * 4 + c is row r, column c.
// The engine's own transforms act on column vectors from the right
// (p' = M p), so an affine matrix keeps its translation in elements 3, 7
// and 11, zeros in 12 to 14 and 1 in 15. (The camera and the render system
// keep their matrices in the row-vector layout of the render platform.)
struct Matrix4 {
    // Identity.
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f};

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }

    // this * other.
    Matrix4 Multiply(const Matrix4& other) const;
    // this = this * translation(v): the translation acts on points first.
    void Translate(const Vector3& v);

    // The affine transform of a point (no division by w).
    Vector3 MultiplyPoint(const Vector3& p) const;
    void TransformPoint(const Vector3& p, Vector3& out) const;
    // M v over all four rows.
    Vector4 TransformVector4(const Vector4& v) const;
    // Both the origin and origin + direction are transformed as points, so a
    // translation moves the origin but not the direction.
    Ray TransformRay(const Ray& ray) const;

    // Every element within MathTolerance of the identity's.
    bool IsIdentity() const;

    // Swaps rows and columns in place (converts between the engine's
    // column-vector layout and the render platform's row-vector layout).
    void Transpose() {
        for (int r = 0; r < 4; ++r) {
            for (int c = r + 1; c < 4; ++c) {
                float kept = m[r * 4 + c];
                m[r * 4 + c] = m[c * 4 + r];
                m[c * 4 + r] = kept;
            }
        }
    }

    // Inverts in place by cofactors. A singular matrix is not detected: its
    // inverse is full of infinities or NaNs.
    void Invert();

    Matrix4 operator*(const Matrix4& other) const { return Multiply(other); }
};

void MatrixIdentity(Matrix4& out);
// Identity with v in the translation column.
Matrix4 MatrixTranslation(const Vector3& v);
// Rotation about the Z axis by angle radians: x' = x cos a - y sin a,
// y' = x sin a + y cos a.
Matrix4 MatrixRotationZ(float angle);

}  // namespace Brassmoth
