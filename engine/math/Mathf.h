#pragma once
// Scalar helpers shared by the whole game: clamping, interpolation, angle arithmetic in degrees.
// Everything here is a free function in namespace samerti, so `lerp` and `moveTowards` read the
// same for floats, vectors, colours and rotations.
//
//   constants        kPi, kDeg2Rad, kRad2Deg
//   clamping         clamp, clamp01, sign
//   interpolation    lerp, lerpUnclamped, inverseLerp, smoothStep, moveTowards
//   angles (deg)     deltaAngle, moveTowardsAngle
//   periodic         repeat, pingPong
//   comparison       approximately

#include <cmath>
#include <limits>

namespace samerti {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// `value` limited to [lo, hi]. When the bounds cross (lo > hi) the lower bound wins: the result
// is lo, which is what the look limits rely on.
[[nodiscard]] constexpr float clamp(float value, float lo, float hi) {
    const float capped = value > hi ? hi : value;
    return capped < lo ? lo : capped;
}
[[nodiscard]] constexpr int clamp(int value, int lo, int hi) {
    const int capped = value > hi ? hi : value;
    return capped < lo ? lo : capped;
}
[[nodiscard]] constexpr float clamp01(float value) { return clamp(value, 0.0f, 1.0f); }

// +1 for zero and positive values (the game treats zero as positive), -1 for negative ones.
[[nodiscard]] constexpr float sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

// a + (b - a) * t with t clamped to [0, 1].
[[nodiscard]] constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// a + (b - a) * t for any t; extrapolates outside [0, 1].
[[nodiscard]] constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
[[nodiscard]] constexpr float inverseLerp(float a, float b, float value) {
    return a != b ? clamp01((value - a) / (b - a)) : 0.0f;
}
// Interpolates from `from` to `to` with an ease-in/ease-out curve (3t^2 - 2t^3), t clamped.
[[nodiscard]] constexpr float smoothStep(float from, float to, float t) {
    const float s = clamp01(t);
    const float eased = s * s * (3.0f - 2.0f * s);
    return from + (to - from) * eased;
}

// Steps `current` toward `target` by at most `maxDelta`, never past it. A negative maxDelta
// moves away from the target.
[[nodiscard]] constexpr float moveTowards(float current, float target, float maxDelta) {
    const float diff = target - current;
    if ((diff < 0.0f ? -diff : diff) <= maxDelta) return target;
    return current + (diff < 0.0f ? -maxDelta : maxDelta);
}

// t wrapped into [0, length), also for negative t. length > 0.
[[nodiscard]] inline float repeat(float t, float length) {
    const float wrapped = t - std::floor(t / length) * length;
    // Rounding can land exactly on `length` (e.g. t = -1e-9); that is the start of the next lap.
    return wrapped >= length || wrapped < 0.0f ? 0.0f : wrapped;
}
// t bounced between 0 and length: rises for `length`, falls for `length`. length > 0.
[[nodiscard]] inline float pingPong(float t, float length) {
    const float lap = repeat(t, length * 2.0f);
    return length - std::fabs(lap - length);
}

// Shortest signed difference from angle `current` to angle `target`, degrees, in [-180, 180].
[[nodiscard]] inline float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// moveTowards for angles in degrees: takes the short way round and wraps correctly. The result is
// `target` itself once it is within reach.
[[nodiscard]] inline float moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

// True when a and b differ by less than a millionth of the larger magnitude (or are both
// within a few smallest-normal floats of zero).
[[nodiscard]] inline bool approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, std::numeric_limits<float>::min() * 8.0f);
}

}  // namespace samerti
