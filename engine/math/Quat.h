#pragma once
// Rotations as unit quaternions, in the left-handed frame of Vec.h (Y up, Z forward, X right).
//
// Euler angles are degrees applied Z first, then X, then Y (rotation = Ry * Rx * Rz):
//   +X pitches the view down   forward rotated by (90, 0, 0) is down  (0, -1, 0)
//   +Y turns right             forward rotated by (0, 90, 0) is right (1, 0, 0)
//   +Z rolls                   right rotated by (0, 0, 90) is up      (0, 1, 0)
// Angles read back with eulerAngles lie in [0, 360).
//
//   making       identity, euler, angleAxis, lookRotation, fromToRotation
//   combining    a * b (b first, then a), q * v (rotate a vector), inverse, normalized
//   measuring    dot, angle, eulerAngles
//   blending     lerp, slerp, slerpUnclamped, rotateTowards
//   tests        approximatelyEqual, operator<<

#include <iosfwd>

#include "engine/math/Vec.h"

namespace samerti {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    [[nodiscard]] static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // The rotation with these Euler angles (degrees, any range).
    [[nodiscard]] static Quat euler(Vec3 degrees);
    [[nodiscard]] static Quat euler(float x, float y, float z);
};

// ---- making -----------------------------------------------------------------------------------

// Rotation by `degrees` about `axis` (any length; a zero axis gives identity).
// angleAxis(90, up) turns forward into right, the same rotation as euler(0, 90, 0).
[[nodiscard]] Quat angleAxis(float degrees, Vec3 axis);
// The rotation whose forward is `forward` and whose up lies as close to `up` as it can. A zero
// forward gives identity; a forward parallel to `up` gives fromToRotation(forward(), forward),
// so looking straight up with the default up reads as Euler (270, 0, 0).
[[nodiscard]] Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
// The shortest rotation turning direction `from` onto direction `to`; identity if either is zero.
[[nodiscard]] Quat fromToRotation(Vec3 from, Vec3 to);

// ---- combining --------------------------------------------------------------------------------

// a * b applies b first, then a (like matrices).
[[nodiscard]] constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Rotates `v` by `q` (q must be a unit quaternion).
[[nodiscard]] constexpr Vec3 operator*(Quat q, Vec3 v) {
    // v + 2w(u x v) + 2u x (u x v), u the vector part: cheaper than q * v * q^-1.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}
constexpr Quat& operator*=(Quat& a, Quat b) { return a = a * b; }
// Exact component equality; rotations q and -q are equal as rotations but not here.
[[nodiscard]] constexpr bool operator==(Quat a, Quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
[[nodiscard]] constexpr bool operator!=(Quat a, Quat b) { return !(a == b); }

[[nodiscard]] constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// The opposite rotation (for a unit quaternion, its conjugate); identity for a zero quaternion.
[[nodiscard]] Quat inverse(Quat q);
// Unit length; a (nearly) zero quaternion gives identity.
[[nodiscard]] Quat normalized(Quat q);

// ---- measuring --------------------------------------------------------------------------------

// Angle between two rotations, degrees in [0, 180]. Counts as exactly 0 when |dot(a, b)| exceeds
// 0.999999 (about 0.16 degrees), the game's rule for "already there".
[[nodiscard]] float angle(Quat a, Quat b);
// Euler angles of `q` (degrees, each in [0, 360)); euler(eulerAngles(q)) is the same rotation.
// Looking straight up or down (X at 90 or 270) the roll is folded into Y and Z reads 0.
[[nodiscard]] Vec3 eulerAngles(Quat q);

// ---- blending ---------------------------------------------------------------------------------

// Normalised component blend along the short way; t clamped to [0, 1]. Cheaper than slerp,
// uneven in speed.
[[nodiscard]] Quat lerp(Quat a, Quat b, float t);
// Constant-speed blend along the short way; t clamped to [0, 1].
[[nodiscard]] Quat slerp(Quat a, Quat b, float t);
// slerp for any t: t < 0 turns away from b, t > 1 carries on past b along the same arc.
[[nodiscard]] Quat slerpUnclamped(Quat a, Quat b, float t);
// Turns `from` toward `to` by at most maxDegrees (degrees, >= 0 to approach) and never past it:
// `to` itself when angle(from, to) is 0, else slerpUnclamped by min(1, maxDegrees / angle).
[[nodiscard]] Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// ---- tests ------------------------------------------------------------------------------------

// True when a and b are the same rotation within `toleranceDegrees` (q and -q count as equal).
[[nodiscard]] bool approximatelyEqual(Quat a, Quat b, float toleranceDegrees = 0.01f);

std::ostream& operator<<(std::ostream& out, Quat q);  // "(x, y, z, w)"

}  // namespace samerti
