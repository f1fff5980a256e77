/*
 * Implements the vector operations that Vec.h only declares. Stepping and angle measurement are
 * each written once as a file-local template, and the Vec2 and Vec3 overloads forward to it so
 * both sizes behave alike.
 */
#include "engine/math/Vec.h"

#include <cmath>
#include <ostream>

namespace samerti {

namespace {

template <typename V>
V moveTowardsImpl(V current, V target, float maxDelta) {
    const V offset = target - current;
    const float dist = length(offset);
    // The zero test matters when maxDelta is negative: coincident points would otherwise reach 0 /
    // 0 below.
    if (dist <= maxDelta || dist == 0.0f) return target;
    // From (0, 0) toward (3, 4) with maxDelta 2, dist is 5 and the result is (1.2, 1.6).
    return current + offset / dist * maxDelta;
}

template <typename V>
float angleBetweenImpl(V a, V b) {
    const float product = std::sqrt(lengthSquared(a) * lengthSquared(b));
    if (product < 1e-15f) return 0.0f;
    // Rounding can push the ratio for parallel vectors slightly past 1, where acos returns NaN.
    return std::acos(clamp(dot(a, b) / product, -1.0f, 1.0f)) * kRad2Deg;
}

}  // namespace

Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta) {
    return moveTowardsImpl(current, target, maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    return moveTowardsImpl(current, target, maxDelta);
}

float angleBetween(Vec2 a, Vec2 b) { return angleBetweenImpl(a, b); }
float angleBetween(Vec3 a, Vec3 b) { return angleBetweenImpl(a, b); }

Vec3 project(Vec3 v, Vec3 onNormal) {
    const float normalSquared = lengthSquared(onNormal);
    if (normalSquared < kVecEpsilon * kVecEpsilon) return Vec3{};
    // Dividing by the squared length spares normalising: v (3, 4, 0) on (0, 2, 0) gives 8 / 4 = 2,
    // hence (0, 4, 0).
    return onNormal * (dot(v, onNormal) / normalSquared);
}

// A nearly zero normal leaves `v` unchanged, since project then returns zero.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }

bool approximatelyEqual(Vec2 a, Vec2 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Any NaN component makes the result false.
bool approximatelyEqual(Vec3 a, Vec3 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

bool approximatelyEqual(Vec4 a, Vec4 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, Vec2 v) {
    return out << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& out, Vec3 v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& out, Vec4 v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace samerti
