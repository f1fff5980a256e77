#include "engine/math/Quat.h"

#include <cmath>
#include <ostream>

namespace samerti {

namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// The game's "already there" rule for rotations.
constexpr float kSameRotationDot = 0.999999f;

Quat fromDoubles(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
            static_cast<float>(w)};
}

// Degrees wrapped into [0, 360), computed in double so that -1e-9 does not round to 360.
float wrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const auto result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// The rotation whose matrix has these columns (an orthonormal, left-handed basis).
Quat fromBasis(Vec3 right, Vec3 up, Vec3 forward) {
    const double m00 = right.x, m10 = right.y, m20 = right.z;
    const double m01 = up.x, m11 = up.y, m21 = up.z;
    const double m02 = forward.x, m12 = forward.y, m22 = forward.z;
    // Pick the largest of w, x, y, z to divide by, so the result stays accurate for every basis.
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return normalized(fromDoubles((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4));
    }
    if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        return normalized(fromDoubles(s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s));
    }
    if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        return normalized(fromDoubles((m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s));
    }
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    return normalized(fromDoubles((m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s));
}

}  // namespace

Quat Quat::euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }

Quat Quat::euler(float x, float y, float z) {
    // Ry * Rx * Rz expanded, in double so large or negative inputs lose nothing before the sine.
    const double hx = x * kDegToRadD * 0.5, hy = y * kDegToRadD * 0.5, hz = z * kDegToRadD * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    return fromDoubles(cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz,
                       cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz);
}

Quat angleAxis(float degrees, Vec3 axis) {
    const Vec3 unit = normalized(axis);
    if (unit == Vec3::zero()) return Quat::identity();
    const double half = degrees * kDegToRadD * 0.5;
    const double s = std::sin(half);
    return fromDoubles(unit.x * s, unit.y * s, unit.z * s, std::cos(half));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = normalized(forward);
    if (f == Vec3::zero()) return Quat::identity();
    const Vec3 right = normalized(cross(up, f));
    if (right == Vec3::zero()) return fromToRotation(Vec3::forward(), f);
    return fromBasis(right, cross(f, right), f);
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = normalized(from);
    const Vec3 b = normalized(to);
    if (a == Vec3::zero() || b == Vec3::zero()) return Quat::identity();
    const float d = dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: any axis at right angles to `a` will do; prefer turning about up
        // so that forward-to-back is a plain half turn.
        Vec3 axis = cross(Vec3::up(), a);
        if (lengthSquared(axis) < 1e-6f) axis = cross(Vec3::right(), a);
        return angleAxis(180.0f, axis);
    }
    const Vec3 c = cross(a, b);
    return normalized(Quat{c.x, c.y, c.z, 1.0f + d});
}

Quat inverse(Quat q) {
    const float n = dot(q, q);
    if (n <= 0.0f) return Quat::identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat normalized(Quat q) {
    const float n = std::sqrt(dot(q, q));
    if (n < kVecEpsilon) return Quat::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float angle(Quat a, Quat b) {
    const float d = std::fabs(dot(a, b));
    if (d > kSameRotationDot) return 0.0f;
    return std::acos(std::fmin(d, 1.0f)) * 2.0f * kRad2Deg;
}

Vec3 eulerAngles(Quat q) {
    const Quat u = normalized(q);
    const double x = u.x, y = u.y, z = u.z, w = u.w;
    // Elements of the rotation matrix Ry * Rx * Rz that isolate each angle:
    //   m12 = -sin X, m02 = sin Y cos X, m22 = cos Y cos X, m10 = cos X sin Z, m11 = cos X cos Z.
    const double m12 = 2.0 * (y * z - w * x);
    const double m02 = 2.0 * (x * z + w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    const double pitch = std::atan2(-m12, cosX);
    if (cosX > 1e-6) {
        return {wrapDegrees(pitch * kRadToDegD), wrapDegrees(std::atan2(m02, m22) * kRadToDegD),
                wrapDegrees(std::atan2(m10, m11) * kRadToDegD)};
    }
    // Facing straight up or down, Y and Z turn about the same axis; give it all to Y.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m20 = 2.0 * (x * z - w * y);
    return {wrapDegrees(pitch * kRadToDegD), wrapDegrees(std::atan2(-m20, m00) * kRadToDegD), 0.0f};
}

Quat lerp(Quat a, Quat b, float t) {
    const float s = clamp01(t);
    const float k = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return normalized(Quat{a.x + (k * b.x - a.x) * s, a.y + (k * b.y - a.y) * s,
                           a.z + (k * b.z - a.z) * s, a.w + (k * b.w - a.w) * s});
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat slerpUnclamped(Quat a, Quat b, float t) {
    const Quat ua = normalized(a);
    Quat ub = normalized(b);
    double d = dot(ua, ub);
    if (d < 0.0) {
        ub = {-ub.x, -ub.y, -ub.z, -ub.w};
        d = -d;
    }
    double wa = 1.0 - t;
    double wb = t;
    // Nearly the same rotation: the arc is a straight line and sin(theta) would divide by ~0.
    if (d < 0.9999995) {
        const double theta = std::acos(d);
        const double sinTheta = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return normalized(fromDoubles(wa * ua.x + wb * ub.x, wa * ua.y + wb * ub.y,
                                  wa * ua.z + wb * ub.z, wa * ua.w + wb * ub.w));
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float between = angle(from, to);
    if (between == 0.0f) return to;
    return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / between));
}

bool approximatelyEqual(Quat a, Quat b, float toleranceDegrees) {
    // From the chord between the two unit quaternions rather than acos of their dot, which
    // cannot resolve angles below a few hundredths of a degree in float.
    const Quat ua = normalized(a);
    Quat ub = normalized(b);
    if (dot(ua, ub) < 0.0f) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    const double dx = ua.x - ub.x, dy = ua.y - ub.y, dz = ua.z - ub.z, dw = ua.w - ub.w;
    const double chord = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    return 4.0 * std::asin(std::fmin(1.0, chord / 2.0)) * kRadToDegD <= toleranceDegrees;
}

std::ostream& operator<<(std::ostream& out, Quat q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace samerti
