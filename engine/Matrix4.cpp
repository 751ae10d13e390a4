/*
 * Keeps 4 x 4 float matrices as 16 elements row by row, with the translation in the last column,
 * so points are multiplied as columns (M times p). The free functions build identity, translation
 * and Z-rotation matrices. The members multiply matrices, apply them to points, 4-vectors and
 * rays, test for identity and invert in place. In a.Multiply(b) the matrix b acts on a point first
 * and a second, and Translate relies on that order to move in the matrix's own frame.
 */
#include "engine/Matrix4.h"

#include <cmath>

namespace Brassmoth {

// All elements are zeroed first; the diagonal elements then sit at row * 5.
void MatrixIdentity(Matrix4& out) {
    for (float& element : out.m) {
        element = 0.0f;
    }
    out.m[0] = 1.0f;
    out.m[5] = 1.0f;
    out.m[10] = 1.0f;
    out.m[15] = 1.0f;
}

Matrix4 MatrixTranslation(const Vector3& v) {
    Matrix4 out;
    MatrixIdentity(out);
    // For v = (1, 2, 3), MultiplyPoint adds these to x, y and z, so the origin moves to (1, 2, 3).
    out.m[3] = v.x;
    out.m[7] = v.y;
    out.m[11] = v.z;
    return out;
}

// std::cos and std::sin take radians. For angle pi/2, c = 0 and s = 1, so (1, 0, 0) maps to (0, 1,
// 0): positive angles turn x toward y. Z is left unchanged.
Matrix4 MatrixRotationZ(float angle) {
    Matrix4 out;
    MatrixIdentity(out);
    float c = std::cos(angle);
    float s = std::sin(angle);
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
    return out;
}

// Written out in full: this runs for every model every frame.
Matrix4 Matrix4::Multiply(const Matrix4& other) const {
    // Element r[row * 4 + col] is the dot product of this matrix's row with other's column, giving
    // this * other.
    const float* a = m;
    const float* b = other.m;
    Matrix4 out;
    float* r = out.m;
    r[0] = a[0] * b[0] + a[1] * b[4] + a[2] * b[8] + a[3] * b[12];
    r[1] = a[0] * b[1] + a[1] * b[5] + a[2] * b[9] + a[3] * b[13];
    r[2] = a[0] * b[2] + a[1] * b[6] + a[2] * b[10] + a[3] * b[14];
    r[3] = a[0] * b[3] + a[1] * b[7] + a[2] * b[11] + a[3] * b[15];
    r[4] = a[4] * b[0] + a[5] * b[4] + a[6] * b[8] + a[7] * b[12];
    r[5] = a[4] * b[1] + a[5] * b[5] + a[6] * b[9] + a[7] * b[13];
    r[6] = a[4] * b[2] + a[5] * b[6] + a[6] * b[10] + a[7] * b[14];
    r[7] = a[4] * b[3] + a[5] * b[7] + a[6] * b[11] + a[7] * b[15];
    r[8] = a[8] * b[0] + a[9] * b[4] + a[10] * b[8] + a[11] * b[12];
    r[9] = a[8] * b[1] + a[9] * b[5] + a[10] * b[9] + a[11] * b[13];
    r[10] = a[8] * b[2] + a[9] * b[6] + a[10] * b[10] + a[11] * b[14];
    r[11] = a[8] * b[3] + a[9] * b[7] + a[10] * b[11] + a[11] * b[15];
    r[12] = a[12] * b[0] + a[13] * b[4] + a[14] * b[8] + a[15] * b[12];
    r[13] = a[12] * b[1] + a[13] * b[5] + a[14] * b[9] + a[15] * b[13];
    r[14] = a[12] * b[2] + a[13] * b[6] + a[14] * b[10] + a[15] * b[14];
    r[15] = a[12] * b[3] + a[13] * b[7] + a[14] * b[11] + a[15] * b[15];
    return out;
}

void Matrix4::Translate(const Vector3& v) {
    *this = Multiply(MatrixTranslation(v));
}

Vector3 Matrix4::MultiplyPoint(const Vector3& p) const {
    // Takes w as 1 and ignores the bottom row, so no perspective divide is made.
    return Vector3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                   m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                   m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

void Matrix4::TransformPoint(const Vector3& p, Vector3& out) const {
    out = MultiplyPoint(p);
}

Vector4 Matrix4::TransformVector4(const Vector4& v) const {
    // Uses the full matrix, bottom row included; a direction with w = 0 receives no translation.
    return Vector4(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                   m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                   m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                   m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
}

Ray Matrix4::TransformRay(const Ray& ray) const {
    // Maps origin and origin + direction as points and takes their difference, so the direction is
    // rotated and scaled but not translated. A pure translation by (5, 0, 0) moves the origin and
    // leaves the direction unchanged.
    Vector3 origin = MultiplyPoint(ray.origin);
    Vector3 end = MultiplyPoint(ray.origin.Add(ray.direction));
    return Ray(origin, end.Subtract(origin));
}

bool Matrix4::IsIdentity() const {
    Matrix4 identity;
    MatrixIdentity(identity);
    // Each element is compared within MathTolerance, so an m[0] of 1.00005 still counts as the
    // identity.
    for (int i = 0; i < 16; ++i) {
        if (DiffersBeyondTolerance(m[i], identity.m[i])) {
            return false;
        }
    }
    return true;
}

// Cramer's rule on the transpose: the cofactors come from pairs of products
// that each 2 x 2 sub-determinant shares, so every product is formed once.
void Matrix4::Invert() {
    // Copies the transpose: src[k * 4 + i] = m[i * 4 + k], so src's rows are m's columns.
    float src[16];
    for (int i = 0; i < 4; ++i) {
        src[i] = m[i * 4];
        src[i + 4] = m[i * 4 + 1];
        src[i + 8] = m[i * 4 + 2];
        src[i + 12] = m[i * 4 + 3];
    }

    // Each pair is one product of two elements taken from two rows; the difference of two pairs is
    // a 2 x 2 minor.
    float pair[12];
    float dst[16];

    // Cofactors of the first two rows, from the products of the last two.
    pair[0] = src[10] * src[15];
    pair[1] = src[11] * src[14];
    pair[2] = src[9] * src[15];
    pair[3] = src[11] * src[13];
    pair[4] = src[9] * src[14];
    pair[5] = src[10] * src[13];
    pair[6] = src[8] * src[15];
    pair[7] = src[11] * src[12];
    pair[8] = src[8] * src[14];
    pair[9] = src[10] * src[12];
    pair[10] = src[8] * src[13];
    pair[11] = src[9] * src[12];

    // Each cofactor is a 3 x 3 determinant: one row's three elements times the minors of the other
    // two rows. For dst[0], pair[0] - pair[1] = src[10] * src[15] - src[11] * src[14].
    dst[0] = pair[0] * src[5] + pair[3] * src[6] + pair[4] * src[7];
    dst[0] -= pair[1] * src[5] + pair[2] * src[6] + pair[5] * src[7];
    dst[1] = pair[1] * src[4] + pair[6] * src[6] + pair[9] * src[7];
    dst[1] -= pair[0] * src[4] + pair[7] * src[6] + pair[8] * src[7];
    dst[2] = pair[2] * src[4] + pair[7] * src[5] + pair[10] * src[7];
    dst[2] -= pair[3] * src[4] + pair[6] * src[5] + pair[11] * src[7];
    dst[3] = pair[5] * src[4] + pair[8] * src[5] + pair[11] * src[6];
    dst[3] -= pair[4] * src[4] + pair[9] * src[5] + pair[10] * src[6];
    dst[4] = pair[1] * src[1] + pair[2] * src[2] + pair[5] * src[3];
    dst[4] -= pair[0] * src[1] + pair[3] * src[2] + pair[4] * src[3];
    dst[5] = pair[0] * src[0] + pair[7] * src[2] + pair[8] * src[3];
    dst[5] -= pair[1] * src[0] + pair[6] * src[2] + pair[9] * src[3];
    dst[6] = pair[3] * src[0] + pair[6] * src[1] + pair[11] * src[3];
    dst[6] -= pair[2] * src[0] + pair[7] * src[1] + pair[10] * src[3];
    dst[7] = pair[4] * src[0] + pair[9] * src[1] + pair[10] * src[2];
    dst[7] -= pair[5] * src[0] + pair[8] * src[1] + pair[11] * src[2];

    // Cofactors of the last two rows, from the products of the first two.
    pair[0] = src[2] * src[7];
    pair[1] = src[3] * src[6];
    pair[2] = src[1] * src[7];
    pair[3] = src[3] * src[5];
    pair[4] = src[1] * src[6];
    pair[5] = src[2] * src[5];
    pair[6] = src[0] * src[7];
    pair[7] = src[3] * src[4];
    pair[8] = src[0] * src[6];
    pair[9] = src[2] * src[4];
    pair[10] = src[0] * src[5];
    pair[11] = src[1] * src[4];

    dst[8] = pair[0] * src[13] + pair[3] * src[14] + pair[4] * src[15];
    dst[8] -= pair[1] * src[13] + pair[2] * src[14] + pair[5] * src[15];
    dst[9] = pair[1] * src[12] + pair[6] * src[14] + pair[9] * src[15];
    dst[9] -= pair[0] * src[12] + pair[7] * src[14] + pair[8] * src[15];
    dst[10] = pair[2] * src[12] + pair[7] * src[13] + pair[10] * src[15];
    dst[10] -= pair[3] * src[12] + pair[6] * src[13] + pair[11] * src[15];
    dst[11] = pair[5] * src[12] + pair[8] * src[13] + pair[11] * src[14];
    dst[11] -= pair[4] * src[12] + pair[9] * src[13] + pair[10] * src[14];
    dst[12] = pair[2] * src[10] + pair[5] * src[11] + pair[1] * src[9];
    dst[12] -= pair[4] * src[11] + pair[0] * src[9] + pair[3] * src[10];
    dst[13] = pair[8] * src[11] + pair[0] * src[8] + pair[7] * src[10];
    dst[13] -= pair[6] * src[10] + pair[9] * src[11] + pair[1] * src[8];
    dst[14] = pair[6] * src[9] + pair[11] * src[11] + pair[3] * src[8];
    dst[14] -= pair[10] * src[11] + pair[2] * src[8] + pair[7] * src[9];
    dst[15] = pair[10] * src[10] + pair[4] * src[8] + pair[9] * src[9];
    dst[15] -= pair[8] * src[9] + pair[11] * src[10] + pair[5] * src[8];

    // Expands along src's first row with its cofactors. For the identity this gives 1, and the
    // copy below leaves the identity unchanged.
    float determinant = src[0] * dst[0] + src[1] * dst[1] + src[2] * dst[2] + src[3] * dst[3];
    // A singular matrix has a zero determinant, and IEEE division then stores infinities or NaNs
    // in every element. A translation by (1, 2, 3) inverts to one by (-1, -2, -3).
    float inverseDeterminant = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) {
        m[i] = dst[i] * inverseDeterminant;
    }
}

}  // namespace Brassmoth
