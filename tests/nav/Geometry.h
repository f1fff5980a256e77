#pragma once
// Triangle soup for navigation tests and benchmarks: floors, boxes, and a procedural level with
// a walled house and a hilly forest of tree trunks.

#include <cmath>
#include <vector>

#include "engine/math/Vec.h"

namespace samerti::test {

struct Geometry {
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    [[nodiscard]] int triangleCount() const { return int(indices.size() / 3); }

    void triangle(Vec3 a, Vec3 b, Vec3 c) {
        const int first = int(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {first, first + 1, first + 2});
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat, upward-facing rectangle at height y.
    void floor(float minX, float minZ, float maxX, float maxZ, float y = 0) {
        quad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ});
    }
    // A closed box: the six faces.
    void box(Vec3 lo, Vec3 hi) {
        floor(lo.x, lo.z, hi.x, hi.z, hi.y);
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});
        quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z});
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
        quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
    }
    // An upright prism of `sides` faces with a top cap, standing on y.
    void trunk(float x, float z, float y, float radius, float tall, int sides) {
        for (int i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * float(i) / float(sides);
            const float a1 = 6.2831853f * float(i + 1) / float(sides);
            const Vec3 p0{x + radius * std::cos(a0), y, z + radius * std::sin(a0)};
            const Vec3 p1{x + radius * std::cos(a1), y, z + radius * std::sin(a1)};
            quad(p0, p1, p1 + Vec3{0, tall, 0}, p0 + Vec3{0, tall, 0});
            triangle({x, y + tall, z}, p1 + Vec3{0, tall, 0}, p0 + Vec3{0, tall, 0});
        }
    }
};

// A 20 x 20 m floor with a 10 x 1 m wall, 2 m high, across its middle (x -5..5, z -0.5..0.5).
inline Geometry floorWithWall() {
    Geometry g;
    g.floor(-10, -10, 10, 10);
    g.box({-5, 0, -0.5f}, {5, 2, 0.5f});
    return g;
}

// True when the segment from a to b passes over that wall's footprint grown by `margin` metres.
inline bool crossesWall(Vec3 a, Vec3 b, float margin) {
    for (int i = 0; i <= 100; ++i) {
        const Vec3 p = lerp(a, b, float(i) / 100);
        if (std::abs(p.x) < 5 + margin && std::abs(p.z) < 0.5f + margin) return true;
    }
    return false;
}

// Gentle hills, metres: the forest's ground height at (x, z).
inline float hillHeight(float x, float z) {
    return 0.6f * std::sin(x * 0.11f) * std::cos(z * 0.09f) + 0.3f * std::sin(z * 0.23f + 1.0f);
}

// A level like ours, about 20,000 triangles over 100 x 100 m: a forest floor of hills, 350
// tree trunks, and a 20 x 14 m house on a 1 m high floor, reached by steps, with walled rooms
// joined by 0.9 m doorways.
inline Geometry houseAndForest() {
    Geometry g;
    constexpr int kGrid = 76;  // 76 x 76 cells of two triangles
    constexpr float kSize = 100.0f;
    constexpr float kCell = kSize / kGrid;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const float x0 = -50 + kCell * float(i), x1 = x0 + kCell;
            const float z0 = -50 + kCell * float(j), z1 = z0 + kCell;
            g.quad({x0, hillHeight(x0, z0), z0}, {x0, hillHeight(x0, z1), z1},
                   {x1, hillHeight(x1, z1), z1}, {x1, hillHeight(x1, z0), z0});
        }
    // Trees on a jittered grid, clear of the house.
    int planted = 0;
    for (int i = 0; i < 20 && planted < 350; ++i)
        for (int j = 0; j < 20 && planted < 350; ++j) {
            const float x = -47.5f + 5.0f * float(i) + 1.3f * std::sin(float(i * 7 + j));
            const float z = -47.5f + 5.0f * float(j) + 1.3f * std::cos(float(i * 3 + j * 5));
            if (x > 15 && x < 40 && z > 15 && z < 34) continue;
            g.trunk(x, z, hillHeight(x, z) - 0.5f, 0.25f, 8.0f, 8);
            ++planted;
        }
    // The house: a raised floor slab, outer walls and inner walls with doorways.
    const float y = 1.0f;
    g.box({18, 0, 18}, {38, y, 32});
    auto wallX = [&](float x, float z0, float z1) {
        g.box({x - 0.1f, y, z0}, {x + 0.1f, y + 2.6f, z1});
    };
    auto wallZ = [&](float z, float x0, float x1) {
        g.box({x0, y, z - 0.1f}, {x1, y + 2.6f, z + 0.1f});
    };
    wallZ(18.1f, 18, 27);
    wallZ(18.1f, 28.2f, 38);  // front door at x 27..28.2
    wallZ(31.9f, 18, 38);
    wallX(18.1f, 18, 32);
    wallX(37.9f, 18, 32);
    for (float x : {23.0f, 28.0f, 33.0f}) {  // doorways at z 21..21.9 and 28..28.9
        wallX(x, 18, 21);
        wallX(x, 21.9f, 28);
        wallX(x, 28.9f, 32);
    }
    wallZ(25.0f, 18, 20);  // doorways at x 20..20.9 and 30..30.9
    wallZ(25.0f, 20.9f, 30);
    wallZ(25.0f, 30.9f, 38);
    // Steps up to the front door.
    for (int s = 0; s < 5; ++s)
        g.box({26.5f, 0, 18.0f - 0.4f * float(s + 1)},
              {28.5f, 0.2f * float(5 - s), 18.0f - 0.4f * float(s)});
    return g;
}

}  // namespace samerti::test
