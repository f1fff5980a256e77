/*
 * Builds, combines, inverts and applies 4x4 matrices that act on column vectors, so translation
 * sits in column 3 and in a * b the right-hand matrix acts first. The projections take view space
 * looking along +Z and map near to -1 and far to 1 in depth.
 */
#include "engine/math/Mat4.h"

#include <cmath>
#include <ostream>

namespace samerti {

// Scales first, then rotates, then moves: with no rotation, scale x 2 and position x 5, the point
// x = 1 lands at 7. The rotation is normalized so that its length adds no scale. The values are
// listed column by column.
Mat4 Mat4::trs(Vec3 pos, Quat rot, Vec3 scale) {
    const Quat q = normalized(rot);
    const Vec3 right = q * Vec3::right() * scale.x;
    const Vec3 up = q * Vec3::up() * scale.y;
    const Vec3 forward = q * Vec3::forward() * scale.z;
    return {{right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, forward.x, forward.y, forward.z, 0,
             pos.x, pos.y, pos.z, 1}};
}

// The depth terms give -1 at near and 1 at far after the divide by w. With near 1 and far 3 they
// are 2 and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3. near and far must differ, aspect must not
// be zero, and the entries not set here must be zero in a default Mat4.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 p;
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    p(2, 2) = (far + near) / (far - near);
    p(2, 3) = -2.0f * far * near / (far - near);
    p(3, 2) = 1.0f;  // w = view z: the camera looks along +Z
    return p;
}

// Each axis is scaled to a length of 2 and shifted to centre on 0. With left 0 and right 800, x is
// multiplied by 0.0025 and moved by -1, so 800 lands on 1. Opposite sides must differ, or the
// division is by zero.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 p = identity();
    p(0, 0) = 2.0f / (right - left);
    p(1, 1) = 2.0f / (top - bottom);
    p(2, 2) = 2.0f / (far - near);
    p(0, 3) = -(right + left) / (right - left);
    p(1, 3) = -(top + bottom) / (top - bottom);
    p(2, 3) = -(far + near) / (far - near);
    return p;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    }
    return r;
}

Vec4 operator*(const Mat4& a, Vec4 v) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) out[row] += a(row, k) * in[k];
    }
    return {out[0], out[1], out[2], out[3]};
}

bool operator==(const Mat4& a, const Mat4& b) { return a.m == b.m; }

Mat4 transpose(const Mat4& a) {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) r(row, col) = a(col, row);
    }
    return r;
}

std::optional<Mat4> inverse(const Mat4& a) {
    // Cofactor expansion through the 2x2 minors of the top and bottom row pairs, in double.
    double e[4][4];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) e[row][col] = a(row, col);
    }
    // The s values are minors of rows 0 and 1, the c values of rows 2 and 3. Numbers 0 to 5 stand
    // for the column pairs 01, 02, 03, 12, 13, 23, so s and c numbers that add up to 5 cover all
    // four columns, as the determinant needs.
    const double s0 = e[0][0] * e[1][1] - e[1][0] * e[0][1];
    const double s1 = e[0][0] * e[1][2] - e[1][0] * e[0][2];
    const double s2 = e[0][0] * e[1][3] - e[1][0] * e[0][3];
    const double s3 = e[0][1] * e[1][2] - e[1][1] * e[0][2];
    const double s4 = e[0][1] * e[1][3] - e[1][1] * e[0][3];
    const double s5 = e[0][2] * e[1][3] - e[1][2] * e[0][3];
    const double c5 = e[2][2] * e[3][3] - e[3][2] * e[2][3];
    const double c4 = e[2][1] * e[3][3] - e[3][1] * e[2][3];
    const double c3 = e[2][1] * e[3][2] - e[3][1] * e[2][2];
    const double c2 = e[2][0] * e[3][3] - e[3][0] * e[2][3];
    const double c1 = e[2][0] * e[3][2] - e[3][0] * e[2][2];
    const double c0 = e[2][0] * e[3][1] - e[3][0] * e[2][1];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;

    // Singular, or so close to it that the inverse would be noise: compare the determinant with
    // the largest it could be for columns of these lengths (Hadamard's bound), so the test does
    // not depend on scale. Float inputs that are singular in exact arithmetic keep a ratio of a
    // few float epsilons (~1e-7); 1e-6 leaves room for that.
    double bound = 1.0;
    for (int col = 0; col < 4; ++col) {
        double sq = 0.0;
        for (int row = 0; row < 4; ++row) sq += e[row][col] * e[row][col];
        bound *= std::sqrt(sq);
    }
    // Written as a negated greater-than so that a NaN determinant fails too, as does a zero
    // column, where both sides are 0. A uniform scale of 0.001 passes: its determinant and bound
    // are both about 1e-9.
    if (!(std::fabs(det) > 1e-6 * bound)) return std::nullopt;

    const double inv = 1.0 / det;
    double r[4][4];
    // Cofactors with rows and columns swapped, divided by the determinant. Result columns 0 and 1
    // use the c minors, columns 2 and 3 the s minors.
    r[0][0] = (e[1][1] * c5 - e[1][2] * c4 + e[1][3] * c3) * inv;
    r[0][1] = (-e[0][1] * c5 + e[0][2] * c4 - e[0][3] * c3) * inv;
    r[0][2] = (e[3][1] * s5 - e[3][2] * s4 + e[3][3] * s3) * inv;
    r[0][3] = (-e[2][1] * s5 + e[2][2] * s4 - e[2][3] * s3) * inv;
    r[1][0] = (-e[1][0] * c5 + e[1][2] * c2 - e[1][3] * c1) * inv;
    r[1][1] = (e[0][0] * c5 - e[0][2] * c2 + e[0][3] * c1) * inv;
    r[1][2] = (-e[3][0] * s5 + e[3][2] * s2 - e[3][3] * s1) * inv;
    r[1][3] = (e[2][0] * s5 - e[2][2] * s2 + e[2][3] * s1) * inv;
    r[2][0] = (e[1][0] * c4 - e[1][1] * c2 + e[1][3] * c0) * inv;
    r[2][1] = (-e[0][0] * c4 + e[0][1] * c2 - e[0][3] * c0) * inv;
    r[2][2] = (e[3][0] * s4 - e[3][1] * s2 + e[3][3] * s0) * inv;
    r[2][3] = (-e[2][0] * s4 + e[2][1] * s2 - e[2][3] * s0) * inv;
    r[3][0] = (-e[1][0] * c3 + e[1][1] * c1 - e[1][2] * c0) * inv;
    r[3][1] = (e[0][0] * c3 - e[0][1] * c1 + e[0][2] * c0) * inv;
    r[3][2] = (-e[3][0] * s3 + e[3][1] * s1 - e[3][2] * s0) * inv;
    r[3][3] = (e[2][0] * s3 - e[2][1] * s1 + e[2][2] * s0) * inv;

    Mat4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) out(row, col) = static_cast<float>(r[row][col]);
    }
    return out;
}

Vec3 transformPoint(const Mat4& a, Vec3 p) {
    const Vec4 h = a * Vec4{p.x, p.y, p.z, 1.0f};
    // w stays 1 for matrices without perspective, so no divide is needed; at w = 0 the divide is
    // skipped and the raw coordinates are returned.
    if (h.w == 1.0f || h.w == 0.0f) return {h.x, h.y, h.z};
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

Vec3 transformVector(const Mat4& a, Vec3 v) {
    // With w = 0 the translation column adds nothing, so directions turn and scale but do not
    // move.
    const Vec4 h = a * Vec4{v.x, v.y, v.z, 0.0f};
    return {h.x, h.y, h.z};
}

bool approximatelyEqual(const Mat4& a, const Mat4& b, float tolerance) {
    for (std::size_t i = 0; i < a.m.size(); ++i) {
        // The tolerance is absolute and applies to each entry on its own; a difference equal to it
        // still passes.
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Mat4& a) {
    for (int row = 0; row < 4; ++row) {
        // All four rows go on one line, each in its own brackets with a space between them.
        out << (row == 0 ? "[" : " [") << a(row, 0) << ' ' << a(row, 1) << ' ' << a(row, 2) << ' '
            << a(row, 3) << ']';
    }
    return out;
}

}  // namespace samerti
