#pragma once
// Vectors: plain aggregates of floats, passed by value. Y is up, Z is forward, X is right (a
// left-handed frame), so cross(up, forward) == right.
//
//   types            Vec2, Vec3, Vec4
//   arithmetic       + - (binary, unary), * and / by a scalar, scale(a, b) component-wise,
//                    += -= *=, == != (exact; use approximatelyEqual for a tolerance)
//   measures         dot, cross, length, lengthSquared, distance, angleBetween (degrees)
//   shaping          normalized, project, projectOnPlane
//   motion           lerp, lerpUnclamped, moveTowards
//   tests            approximatelyEqual, operator<< (readable failure messages)

#include <cmath>
#include <iosfwd>

#include "engine/math/Mathf.h"

namespace samerti {

struct Vec2 {
    float x = 0, y = 0;

    [[nodiscard]] static constexpr Vec2 zero() { return {0, 0}; }
    [[nodiscard]] static constexpr Vec2 one() { return {1, 1}; }
    [[nodiscard]] static constexpr Vec2 up() { return {0, 1}; }
    [[nodiscard]] static constexpr Vec2 down() { return {0, -1}; }
    [[nodiscard]] static constexpr Vec2 right() { return {1, 0}; }
    [[nodiscard]] static constexpr Vec2 left() { return {-1, 0}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    [[nodiscard]] static constexpr Vec3 zero() { return {0, 0, 0}; }
    [[nodiscard]] static constexpr Vec3 one() { return {1, 1, 1}; }
    [[nodiscard]] static constexpr Vec3 up() { return {0, 1, 0}; }
    [[nodiscard]] static constexpr Vec3 down() { return {0, -1, 0}; }
    [[nodiscard]] static constexpr Vec3 forward() { return {0, 0, 1}; }
    [[nodiscard]] static constexpr Vec3 back() { return {0, 0, -1}; }
    [[nodiscard]] static constexpr Vec3 right() { return {1, 0, 0}; }
    [[nodiscard]] static constexpr Vec3 left() { return {-1, 0, 0}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Vectors shorter than this normalise to zero and count as "no direction".
inline constexpr float kVecEpsilon = 1e-5f;

// ---- Vec2 -------------------------------------------------------------------------------------

[[nodiscard]] constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
[[nodiscard]] constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
[[nodiscard]] constexpr Vec2 operator*(float s, Vec2 a) { return a * s; }
[[nodiscard]] constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
constexpr Vec2& operator+=(Vec2& a, Vec2 b) { return a = a + b; }
constexpr Vec2& operator-=(Vec2& a, Vec2 b) { return a = a - b; }
constexpr Vec2& operator*=(Vec2& a, float s) { return a = a * s; }
[[nodiscard]] constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
[[nodiscard]] constexpr bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

[[nodiscard]] constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
[[nodiscard]] constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
[[nodiscard]] constexpr float lengthSquared(Vec2 a) { return dot(a, a); }
[[nodiscard]] inline float length(Vec2 a) { return std::sqrt(lengthSquared(a)); }
[[nodiscard]] inline float distance(Vec2 a, Vec2 b) { return length(b - a); }
[[nodiscard]] inline Vec2 normalized(Vec2 a) {
    const float len = length(a);
    return len > kVecEpsilon ? a / len : Vec2{};
}
[[nodiscard]] constexpr Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
[[nodiscard]] constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}
// Steps toward `target` by at most maxDelta (units), never past it.
[[nodiscard]] Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta);
// Unsigned angle between the directions, degrees in [0, 180]; 0 if either is (nearly) zero.
[[nodiscard]] float angleBetween(Vec2 a, Vec2 b);

// ---- Vec3 -------------------------------------------------------------------------------------

[[nodiscard]] constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
[[nodiscard]] constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
[[nodiscard]] constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
[[nodiscard]] constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
[[nodiscard]] constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
[[nodiscard]] constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
constexpr Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
constexpr Vec3& operator*=(Vec3& a, float s) { return a = a * s; }
[[nodiscard]] constexpr bool operator==(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
[[nodiscard]] constexpr bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }

[[nodiscard]] constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
[[nodiscard]] constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Left-handed: cross(up, forward) == right, cross(forward, right) == up.
[[nodiscard]] constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] constexpr float lengthSquared(Vec3 a) { return dot(a, a); }
[[nodiscard]] inline float length(Vec3 a) { return std::sqrt(lengthSquared(a)); }
[[nodiscard]] inline float distance(Vec3 a, Vec3 b) { return length(b - a); }
// Unit vector along `a`; vectors shorter than kVecEpsilon give zero.
[[nodiscard]] inline Vec3 normalized(Vec3 a) {
    const float len = length(a);
    return len > kVecEpsilon ? a / len : Vec3{};
}
[[nodiscard]] constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
[[nodiscard]] constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}
// Steps toward `target` by at most maxDelta (units), never past it.
[[nodiscard]] Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// The part of `v` along `onNormal` (any length); zero if onNormal is (nearly) zero.
[[nodiscard]] Vec3 project(Vec3 v, Vec3 onNormal);
// `v` with its part along `planeNormal` removed.
[[nodiscard]] Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
// Unsigned angle between the directions, degrees in [0, 180]: 0 when the product of the lengths
// is below 1e-15, else acos(dot / product) with the cosine clamped to [-1, 1].
[[nodiscard]] float angleBetween(Vec3 a, Vec3 b);

// ---- Vec4 -------------------------------------------------------------------------------------

[[nodiscard]] constexpr Vec4 operator+(Vec4 a, Vec4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
[[nodiscard]] constexpr Vec4 operator-(Vec4 a, Vec4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
[[nodiscard]] constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
[[nodiscard]] constexpr Vec4 operator*(Vec4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
[[nodiscard]] constexpr Vec4 operator*(float s, Vec4 a) { return a * s; }
[[nodiscard]] constexpr Vec4 operator/(Vec4 a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
constexpr Vec4& operator+=(Vec4& a, Vec4 b) { return a = a + b; }
constexpr Vec4& operator-=(Vec4& a, Vec4 b) { return a = a - b; }
constexpr Vec4& operator*=(Vec4& a, float s) { return a = a * s; }
[[nodiscard]] constexpr bool operator==(Vec4 a, Vec4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
[[nodiscard]] constexpr bool operator!=(Vec4 a, Vec4 b) { return !(a == b); }
[[nodiscard]] constexpr Vec4 scale(Vec4 a, Vec4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
[[nodiscard]] constexpr float dot(Vec4 a, Vec4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
[[nodiscard]] constexpr Vec4 lerpUnclamped(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
[[nodiscard]] constexpr Vec4 lerp(Vec4 a, Vec4 b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// ---- comparison and printing ------------------------------------------------------------------

// True when no component differs by more than `tolerance`.
[[nodiscard]] bool approximatelyEqual(Vec2 a, Vec2 b, float tolerance = 1e-4f);
[[nodiscard]] bool approximatelyEqual(Vec3 a, Vec3 b, float tolerance = 1e-4f);
[[nodiscard]] bool approximatelyEqual(Vec4 a, Vec4 b, float tolerance = 1e-4f);

std::ostream& operator<<(std::ostream& out, Vec2 v);  // "(x, y)"
std::ostream& operator<<(std::ostream& out, Vec3 v);  // "(x, y, z)"
std::ostream& operator<<(std::ostream& out, Vec4 v);  // "(x, y, z, w)"

}  // namespace samerti
