#pragma once
// Rect2: an axis-aligned rectangle given by its lower-left corner and its size. UI layouts use it
// in screen pixels (origin bottom-left, y up, the frame of engine/input's touches) and in an
// element's local units.

#include "engine/math/Vec.h"

namespace samerti {

struct Rect2 {
    Vec2 min;   // lower-left corner
    Vec2 size;  // width and height, >= 0 for a laid-out element

    [[nodiscard]] constexpr Vec2 max() const { return min + size; }
    [[nodiscard]] constexpr Vec2 center() const { return min + size * 0.5f; }
    // Half-open: the left and bottom edges are inside, the right and top ones are not, so two
    // rectangles that share an edge never both contain a point on it.
    [[nodiscard]] constexpr bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    friend constexpr bool operator==(const Rect2& a, const Rect2& b) {
        return a.min == b.min && a.size == b.size;
    }
};

}  // namespace samerti
