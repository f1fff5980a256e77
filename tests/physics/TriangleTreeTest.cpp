// The ray tree of mesh colliders against a plain loop over every triangle, on random rays
// through several kinds of mesh, and rays through shared edges and corners, which must never
// slip between triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/physics/TriangleTree.h"

namespace samerti {
namespace {

// A grid of cells * cells squares of `cell` metres, two triangles each, with bumps of
// `height` metres.
TriangleMesh terrain(int cells, float cell, float height) {
    TriangleMesh m;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m.vertices.push_back({float(x) * cell,
                                  height * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.5f),
                                  float(z) * cell});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const auto a = std::uint32_t(z * (cells + 1) + x), b = a + 1,
                       c = a + std::uint32_t(cells) + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// Overlapping triangles of many sizes scattered through a 10 m cube.
TriangleMesh soup(int count) {
    Random random(7);
    TriangleMesh m;
    for (int i = 0; i < count; ++i) {
        const Vec3 centre{random.range(0.0f, 10.0f), random.range(0.0f, 10.0f),
                          random.range(0.0f, 10.0f)};
        const float size = random.range(0.05f, 3.0f);
        for (int k = 0; k < 3; ++k) {
            m.indices.push_back(std::uint32_t(m.vertices.size()));
            m.vertices.push_back(centre + random.insideUnitSphere() * size);
        }
    }
    return m;
}

// A closed 10 m box, faces turned inward, with a sliver and a triangle without area.
TriangleMesh room() {
    TriangleMesh m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({i & 1 ? 10.0f : 0.0f, i & 2 ? 10.0f : 0.0f, i & 4 ? 10.0f : 0.0f});
    m.indices = {0, 6, 2, 0, 4, 6, 1, 7, 5, 1, 3, 7, 0, 5, 4, 0, 1, 5,
                 2, 7, 3, 2, 6, 7, 0, 3, 1, 0, 2, 3, 4, 7, 6, 4, 5, 7};
    m.vertices.push_back({5, 5, 5});
    m.vertices.push_back({5.001f, 5, 5});
    m.vertices.push_back({5, 5, 5.0000001f});
    m.indices.insert(m.indices.end(), {8, 9, 10, 8, 8, 9});
    return m;
}

struct Expected {
    double along = 0;
    std::uint32_t triangle = 0;
    bool clear = true;  // far from every edge and from any other hit: one right answer
};

// Every triangle, in double precision: the nearest crossing at 0 < along <= maxAlong.
std::optional<Expected> bruteForce(const TriangleMesh& m, Vec3 o, Vec3 d, float maxAlong) {
    std::optional<Expected> best;
    double second = std::numeric_limits<double>::infinity();
    bool nearEdge = false;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const Vec3 p0 = m.vertices[m.indices[t * 3]], p1 = m.vertices[m.indices[t * 3 + 1]],
                   p2 = m.vertices[m.indices[t * 3 + 2]];
        const double e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const double e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        const double dd[3] = {d.x, d.y, d.z};
        const double s[3] = {double(o.x) - p0.x, double(o.y) - p0.y, double(o.z) - p0.z};
        const auto crossd = [](const double* a, const double* b, double* r) {
            r[0] = a[1] * b[2] - a[2] * b[1];
            r[1] = a[2] * b[0] - a[0] * b[2];
            r[2] = a[0] * b[1] - a[1] * b[0];
        };
        const auto dotd = [](const double* a, const double* b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        double p[3], q[3];
        crossd(dd, e2, p);
        const double det = dotd(e1, p);
        if (std::abs(det) < 1e-14) continue;
        const double u = dotd(s, p) / det;
        crossd(s, e1, q);
        const double v = dotd(dd, q) / det;
        const double along = dotd(e2, q) / det;
        const double margin = std::min({u, v, 1 - u - v});
        if (margin < -1e-5 || along <= 0 || along > maxAlong) continue;
        const bool edge = margin < 1e-5 || along < 1e-4 || along > maxAlong - 1e-4;
        if (!best || along < best->along) {
            if (best) second = best->along;
            best = Expected{along, std::uint32_t(t), true};
            nearEdge = edge;
        } else {
            second = std::min(second, along);
        }
    }
    if (best) best->clear = !nearEdge && second - best->along > 1e-4;
    return best;
}

struct MeshCase {
    const char* name;
    TriangleMesh (*make)();
    Vec3 lo, hi;  // where rays start
    friend void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }
};

class TriangleTreeTable : public ::testing::TestWithParam<MeshCase> {};

TEST_P(TriangleTreeTable, AgreesWithEveryTriangleTried) {
    const MeshCase& c = GetParam();
    const TriangleMesh mesh = c.make();
    const TriangleTree tree(mesh);
    Random random(11);
    int compared = 0;
    constexpr int kRays = 3000;
    for (int i = 0; i < kRays; ++i) {
        const Vec3 origin{random.range(c.lo.x, c.hi.x), random.range(c.lo.y, c.hi.y),
                          random.range(c.lo.z, c.hi.z)};
        Vec3 dir = random.insideUnitSphere();
        if (lengthSquared(dir) < 1e-4f) continue;
        dir = dir * random.range(0.5f, 2.0f);  // not unit length: along is in lengths of dir
        const float maxAlong = i % 5 == 0 ? 1e30f : random.range(0.5f, 20.0f);
        const std::optional<Expected> want = bruteForce(mesh, origin, dir, maxAlong);
        if (want && !want->clear) continue;
        ++compared;
        const std::optional<TriangleTreeHit> got = tree.nearest(origin, dir, maxAlong);
        ASSERT_EQ(bool(got), bool(want)) << "ray " << i;
        if (!want) continue;
        EXPECT_NEAR(got->along, want->along, 1e-4 * std::max(1.0, want->along)) << "ray " << i;
        EXPECT_EQ(got->triangle, want->triangle) << "ray " << i;
        const std::uint32_t* corner = &mesh.indices[got->triangle * 3];
        const Vec3 n = cross(mesh.vertices[corner[1]] - mesh.vertices[corner[0]],
                             mesh.vertices[corner[2]] - mesh.vertices[corner[0]]);
        EXPECT_NEAR(dot(normalized(got->normal), normalized(n)), 1.0f, 1e-5f) << "ray " << i;
    }
    EXPECT_GT(compared, kRays * 9 / 10);  // edge cases left out are rare
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, TriangleTreeTable,
    ::testing::Values(
        MeshCase{"Terrain", [] { return terrain(20, 0.75f, 0.6f); }, {-2, -1, -2}, {17, 3, 17}},
        MeshCase{"Soup", [] { return soup(400); }, {-3, -3, -3}, {13, 13, 13}},
        MeshCase{"RoomFromInside", room, {0.5f, 0.5f, 0.5f}, {9.5f, 9.5f, 9.5f}}),
    [](const ::testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

TEST(TriangleTreeTest, RaysThroughSharedEdgesAndCornersNeverSlipThrough) {
    // A flat grid: every ray aimed at a corner shared by six triangles, or at the middle of an
    // edge shared by two, must hit it.
    const TriangleMesh grid = terrain(10, 1.0f, 0.0f);
    const TriangleTree tree(grid);
    const Vec3 slants[] = {{0, -1, 0}, {0.3f, -1, 0.7f}, {-1, -1, 0}, {0.25f, -0.5f, -0.125f}};
    int rays = 0;
    for (int z = 2; z <= 16; ++z)
        for (int x = 2; x <= 16; ++x)
            for (Vec3 dir : slants) {
                const Vec3 target{float(x) * 0.5f, 0, float(z) * 0.5f};
                const Vec3 origin = target - dir * 3.0f;
                const auto hit = tree.nearest(origin, dir, 10);
                ASSERT_TRUE(hit) << "at " << target.x << ", " << target.z;
                EXPECT_NEAR(hit->along, 3.0f, 1e-4f);
                ++rays;
            }
    EXPECT_EQ(rays, 15 * 15 * 4);
}

TEST(TriangleTreeTest, RaysAlongTheSurfaceFromItOrOutOfReachMiss) {
    TriangleMesh floor;
    floor.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {0, 2, 0}, {4, 2, 0}, {0, 2, 4}};
    floor.indices = {0, 1, 2, 3, 4, 5};  // two stacked floors, 2 m apart
    const TriangleTree tree(floor);
    EXPECT_FALSE(tree.nearest({1, 0, 1}, {1, 0, 0}, 10));      // in the plane
    EXPECT_FALSE(tree.nearest({1, 1, 1}, {0, -1, 0}, 0.99f));  // too short
    EXPECT_FALSE(tree.nearest({1, 1, 1}, {0, 0, 0}, 10));      // no direction
    EXPECT_FALSE(tree.nearest({5, 1, 5}, {0, -1, 0}, 10));     // beside the triangles
    // Starting on the lower floor: that one is not hit, the one above is.
    const auto up = tree.nearest({1, 0, 1}, {0, 1, 0}, 10);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->triangle, 1u);
    EXPECT_FLOAT_EQ(up->along, 2.0f);
    // Both faces count; the normal is the triangle's own, whichever side is hit.
    const auto down = tree.nearest({1, 3, 1}, {0, -0.5f, 0}, 10);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->triangle, 1u);
    EXPECT_FLOAT_EQ(down->along, 2.0f);
    EXPECT_EQ(tree.triangleCount(), 2u);
}

}  // namespace
}  // namespace samerti
