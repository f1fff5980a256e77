#pragma once
// Colours: linear float channels in [0, 1] (values outside are kept, for tints and blends), alpha
// 1 is opaque.

#include <iosfwd>
#include <optional>
#include <string_view>

#include "engine/math/Mathf.h"

namespace samerti {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    [[nodiscard]] static constexpr Color white() { return {1, 1, 1, 1}; }
    [[nodiscard]] static constexpr Color black() { return {0, 0, 0, 1}; }
    [[nodiscard]] static constexpr Color clear() { return {0, 0, 0, 0}; }  // transparent black
    [[nodiscard]] static constexpr Color red() { return {1, 0, 0, 1}; }
    [[nodiscard]] static constexpr Color green() { return {0, 1, 0, 1}; }
    [[nodiscard]] static constexpr Color blue() { return {0, 0, 1, 1}; }
    [[nodiscard]] static constexpr Color yellow() { return {1, 1, 0, 1}; }
    [[nodiscard]] static constexpr Color cyan() { return {0, 1, 1, 1}; }
    [[nodiscard]] static constexpr Color magenta() { return {1, 0, 1, 1}; }
    [[nodiscard]] static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Parses "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; alpha defaults to opaque).
    // Anything else, including a missing '#', gives nullopt.
    [[nodiscard]] static std::optional<Color> fromHex(std::string_view text);
};

[[nodiscard]] constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
[[nodiscard]] constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Channel-wise product: tinting a sprite colour by an image colour.
[[nodiscard]] constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
[[nodiscard]] constexpr Color operator*(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
[[nodiscard]] constexpr Color operator*(float s, Color c) { return c * s; }
[[nodiscard]] constexpr bool operator==(Color x, Color y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
[[nodiscard]] constexpr bool operator!=(Color x, Color y) { return !(x == y); }

// Channel-wise blend, alpha included; t clamped to [0, 1].
[[nodiscard]] constexpr Color lerp(Color x, Color y, float t) {
    const float s = clamp01(t);
    return {x.r + (y.r - x.r) * s, x.g + (y.g - x.g) * s, x.b + (y.b - x.b) * s,
            x.a + (y.a - x.a) * s};
}

std::ostream& operator<<(std::ostream& out, Color c);  // "rgba(r, g, b, a)"

}  // namespace samerti
