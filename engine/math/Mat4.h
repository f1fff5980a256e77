#pragma once
// 4x4 float matrices for the renderer, column-major (m[column * 4 + row]) so data() can be handed
// to the GPU as is. Vectors are columns: M * v, and (A * B) * v applies B first.
//
// Frames: world and view space are our left-handed frame (Y up, Z forward, X right); a camera
// looks along its +Z. perspective() and orthographic() map view space to clip space where
//   x_ndc, y_ndc in [-1, 1]  right and up on screen
//   z_ndc in [-1, 1]         -1 at the near plane, +1 at the far plane
//   w_clip = view z          (perspective) or 1 (orthographic)
// which is OpenGL's clip space with its default depth range, so these two functions are the one
// place where our frame meets OpenGL's.
//
//   making       identity, trs, perspective, orthographic
//   combining    a * b, transpose, inverse
//   applying     transformPoint, transformVector, a * Vec4

#include <array>
#include <iosfwd>
#include <optional>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace samerti {

struct Mat4 {
    std::array<float, 16> m{};  // column-major; all zero by default

    [[nodiscard]] constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    [[nodiscard]] constexpr float operator()(int row, int column) const {
        return m[column * 4 + row];
    }
    [[nodiscard]] const float* data() const { return m.data(); }  // 16 floats, column-major

    [[nodiscard]] static constexpr Mat4 identity() {
        return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    }
    // Scales by `scale`, then rotates by `rot`, then moves to `pos`: a transform's local-to-parent
    // matrix.
    [[nodiscard]] static Mat4 trs(Vec3 pos, Quat rot, Vec3 scale);
    // Left-handed perspective projection. fovYDegrees: full vertical field of view, in (0, 180);
    // aspect: width / height, > 0; 0 < near < far, in view units along +Z.
    [[nodiscard]] static Mat4 perspective(float fovYDegrees, float aspect, float near, float far);
    // Left-handed orthographic projection of the view-space box [left, right] x [bottom, top] x
    // [near, far]; left != right, bottom != top, near != far.
    [[nodiscard]] static Mat4 orthographic(float left, float right, float bottom, float top,
                                           float near, float far);
};

[[nodiscard]] Mat4 operator*(const Mat4& a, const Mat4& b);
[[nodiscard]] Vec4 operator*(const Mat4& a, Vec4 v);
[[nodiscard]] bool operator==(const Mat4& a, const Mat4& b);  // exact
[[nodiscard]] inline bool operator!=(const Mat4& a, const Mat4& b) { return !(a == b); }

[[nodiscard]] Mat4 transpose(const Mat4& a);
// The inverse of any invertible matrix; nullopt when `a` is singular (a zero scale, say).
[[nodiscard]] std::optional<Mat4> inverse(const Mat4& a);

// M * (p, 1), divided by the resulting w (a no-op for the affine matrices of trs; a w of 0, a
// point at infinity, is left undivided).
[[nodiscard]] Vec3 transformPoint(const Mat4& a, Vec3 p);
// M * (v, 0): directions and offsets, unaffected by translation.
[[nodiscard]] Vec3 transformVector(const Mat4& a, Vec3 v);

// True when no element differs by more than `tolerance`.
[[nodiscard]] bool approximatelyEqual(const Mat4& a, const Mat4& b, float tolerance = 1e-4f);

std::ostream& operator<<(std::ostream& out, const Mat4& a);  // four rows, "[a b c d]" each

}  // namespace samerti
