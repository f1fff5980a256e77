/*
 * Builds navigation meshes from small triangle soups and checks what the builder, the queries and
 * the byte format return. Most query tests share a fixture that holds the mesh of a 20 x 20 m
 * floor with a wall across its middle; the others assemble geometry of their own. Refusals are
 * checked by status or by a fragment of the error text, so a test fails when the right input is
 * refused for the wrong reason. The last tests save that mesh to bytes, load it back, and then
 * damage the bytes one way at a time.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Geometry.h"
#include "engine/nav/NavMesh.h"

namespace samerti {
namespace {

using test::crossesWall;
using test::floorWithWall;
using test::Geometry;

// Callers pass geometry with walkable ground, because the mesh is dereferenced whatever the
// status. On a mismatch the EXPECT prints the builder's own error.
NavMesh buildOrFail(const Geometry& g, const NavBuildSettings& settings = {}) {
    NavMeshBuild build = NavMesh::build(g.vertices, g.indices, settings);
    EXPECT_EQ(build.status, NavBuildStatus::Built) << build.error;
    return std::move(*build.mesh);
}

class NavMeshTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so every test gets a freshly built
    // mesh.
    NavMesh mesh = buildOrFail(floorWithWall());
};

struct SampleCase {
    const char* what;
    Vec3 point;
    float maxDistance;
    bool found;
    Vec3 expected;  // checked when found
};

TEST_F(NavMeshTest, SamplePositionFindsTheNearestPointWithinTheRadius) {
    // The radius is measured in 3D. From (0, 0.5, 0) inside the wall, the nearest floor surface
    // starts at z = 0.5 + 0.3 = 0.8, which is sqrt(0.8^2 + 0.5^2) = 0.94 m away and so outside
    // 0.8. From x = 10.5 the surface at 9.7 is 0.8 m away: 1.5 reaches it, 0.5 does not.
    const SampleCase cases[] = {
        {"just above the floor", {3, 0.5f, 3}, 1.0f, true, {3, 0, 3}},
        {"on the floor", {-7, 0, 6}, 0.1f, true, {-7, 0, 6}},
        {"too high for the radius", {3, 1.5f, 3}, 1.0f, false, {}},
        // The surface keeps the agent radius (0.3 m) from the floor's edge at x = 10.
        {"beside the edge", {10.5f, 0, 2}, 1.5f, true, {9.7f, 0, 2}},
        {"beside the edge, radius too small", {10.5f, 0, 2}, 0.5f, false, {}},
        {"inside the wall", {0, 0.5f, 0}, 0.8f, false, {}},
        {"far away", {100, 0, 100}, 5.0f, false, {}},
        {"zero radius", {3, 0, 3}, 0.0f, false, {}},
        {"negative radius", {3, 0, 3}, -1.0f, false, {}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const NavPoint hit = mesh.samplePosition(c.point, c.maxDistance);
        EXPECT_EQ(hit.found(), c.found);
        // A miss has no position to compare, and a wrong found() has already been reported above.
        if (!c.found || !hit.found()) continue;
        EXPECT_EQ(hit.status, NavStatus::Success);
        EXPECT_NEAR(hit.position.x, c.expected.x, 0.16f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.01f);
        EXPECT_NEAR(hit.position.z, c.expected.z, 0.16f);
        EXPECT_NEAR(hit.distance, distance(c.point, hit.position), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
}

TEST_F(NavMeshTest, PathGoesAroundAnObstacle) {
    const NavPath path = mesh.findPath({0, 0, -5}, {1, 0, 5});
    ASSERT_EQ(path.status, NavStatus::Success);
    // A straight line has two corners and would run through the wall, so a detour needs at least
    // one more.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().z, -5, 0.2f);
    EXPECT_NEAR(path.corners.back().x, 1, 0.2f);
    EXPECT_NEAR(path.corners.back().z, 5, 0.2f);
    // The margin is half the 0.3 m agent radius, so legs that hug the wall at the surface's edge
    // pass and legs that cut closer fail.
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(crossesWall(path.corners[i - 1], path.corners[i], 0.15f)) << "leg " << i;
    // Round either end of the wall: at least 2 x sqrt(5^2 + 5^2) - 1, at most via the far end.
    EXPECT_GT(path.length(), 13.0f);
    // With 0.3 m clearance the turns lie near x = 5.3, z = -0.8 and 0.8. Round the end nearer the
    // goal that is about 6.8 + 1.6 + 6.0 = 14.4 m, round the other about 15.9 m, so either side is
    // accepted.
    EXPECT_LT(path.length(), 17.0f);
}

TEST_F(NavMeshTest, PathQueriesThatFail) {
    EXPECT_EQ(mesh.findPath({0, 0, -5}, {50, 0, 50}).status, NavStatus::Failure);
    EXPECT_EQ(mesh.findPath({50, 0, 50}, {0, 0, 5}).status, NavStatus::Failure);
    // Both ends lie on the floor, so the zero third argument alone causes this failure; the next
    // line finds a path between the same points without it.
    EXPECT_EQ(mesh.findPath({0, 0, -5}, {0, 0, 5}, 0.0f).status, NavStatus::Failure);
    EXPECT_TRUE(mesh.findPath({0, 0, -5}, {0, 0, 5}).corners.size() >= 2);
}

// The floors are 10 m apart. Unlike a goal with no surface near it, which fails, this one still
// yields corners, leading to the reachable edge at 10 - 0.3 = 9.7.
TEST(NavMeshIsland, AGoalOnAnotherIslandGivesAPartialPath) {
    Geometry g;
    g.floor(0, 0, 10, 10);
    g.floor(20, 0, 30, 10);
    NavMesh mesh = buildOrFail(g);
    const NavPath path = mesh.findPath({2, 0, 5}, {25, 0, 5});
    EXPECT_EQ(path.status, NavStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_NEAR(path.corners.back().x, 9.7f, 0.2f);  // the near island's edge
}

TEST(NavMeshBuild, EitherWindingIsWalkableAndSteepGroundIsNot) {
    Geometry flipped;
    flipped.quad({0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10});  // facing down
    NavMesh down = buildOrFail(flipped);
    EXPECT_TRUE(down.samplePosition({5, 0, 5}, 0.5f).found());

    Geometry slopes;
    // The flat floor keeps the build from ending as NothingWalkable, and it is over 10 m from the
    // ramp's sample point, so a hit there could come only from the ramp.
    slopes.floor(0, 0, 10, 10);
    // A 60 degree ramp rising along x from x = 20.
    slopes.quad({20, 0, 0}, {20, 0, 10}, {25, 8.66f, 10}, {25, 8.66f, 0});
    NavMesh mesh = buildOrFail(slopes);
    EXPECT_TRUE(mesh.samplePosition({5, 0, 5}, 0.5f).found());
    EXPECT_FALSE(mesh.samplePosition({22.5f, 4.33f, 5}, 0.5f).found());
}

TEST(NavMeshBuild, NothingWalkableAndMalformedInput) {
    Geometry wall;
    wall.quad({0, 0, 0}, {0, 3, 0}, {10, 3, 0}, {10, 0, 0});
    Geometry floor;
    floor.floor(0, 0, 10, 10);

    // Empty input is valid input without ground, a different status from Failed, which is kept for
    // malformed input.
    EXPECT_EQ(NavMesh::build({}, {}).status, NavBuildStatus::NothingWalkable);
    EXPECT_EQ(NavMesh::build(wall.vertices, wall.indices).status, NavBuildStatus::NothingWalkable);

    struct Bad {
        const char* what;
        std::vector<int> indices;
        NavBuildSettings settings;
        const char* message;
    };
    NavBuildSettings slope;
    slope.agentMaxSlope = 90;
    NavBuildSettings radius;
    radius.agentRadius = 0;
    const Bad cases[] = {
        {"index count", {0, 1, 2, 0}, {}, "not a multiple of 3"},
        {"index range", {0, 1, 7}, {}, "outside the 6 vertices"},
        {"negative index", {0, -1, 2}, {}, "is -1"},
        {"slope", floor.indices, slope, "agentMaxSlope"},
        {"radius", floor.indices, radius, "agentRadius"},
    };
    // Every case uses the floor's vertices: two triangles that share none, hence the 6 in the
    // expected message.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        const NavMeshBuild build = NavMesh::build(floor.vertices, c.indices, c.settings);
        EXPECT_EQ(build.status, NavBuildStatus::Failed);
        EXPECT_FALSE(build.mesh);
        EXPECT_NE(build.error.find(c.message), std::string::npos) << build.error;
    }

    Geometry huge;
    huge.floor(0, 0, 1000, 10);
    const NavMeshBuild build = NavMesh::build(huge.vertices, huge.indices);
    EXPECT_EQ(build.status, NavBuildStatus::Failed);
    EXPECT_NE(build.error.find("too large for one surface"), std::string::npos) << build.error;
}

TEST(NavMeshBuild, SizesBeyondWhatAGridHoldsAreRefusedBeforeAnythingIsAllocated) {
    Geometry floor;
    floor.floor(0, 0, 10, 10);
    // Finite but far beyond a float grid: a box collider scaled by 3e38 gives such corners.
    Geometry endless;
    // The width, 3e38, still fits below the float maximum of about 3.4e38, so the size check meets
    // a finite number.
    endless.floor(-1.5e38f, 0, 1.5e38f, 10);
    Geometry tower;
    tower.floor(0, 0, 10, 10);
    // The footprint stays 10 x 10 m, so only the height can be refused.
    tower.floor(0, 0, 10, 10, 3e37f);
    struct Case {
        const char* what;
        const Geometry& geometry;
        NavBuildSettings settings;
        const char* message;
    };
    const Case cases[] = {
        {"tiny cells", floor, {.cellSize = 1e-30f}, "cellSize must be in [0.01, 10]"},
        {"huge cells", floor, {.cellSize = 3e38f}, "cellSize must be in [0.01, 10]"},
        {"tiny layers", floor, {.cellHeight = 1e-30f}, "cellHeight must be in [0.01, 10]"},
        {"giant agent", floor, {.agentRadius = 1e30f}, "agentRadius must be > 0 and at most 100"},
        {"endless floor", endless, {}, "more than a million km"},
        {"tall level", tower, {}, "too tall for one surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NavMeshBuild build =
            NavMesh::build(c.geometry.vertices, c.geometry.indices, c.settings);
        EXPECT_EQ(build.status, NavBuildStatus::Failed);
        EXPECT_NE(build.error.find(c.message), std::string::npos) << build.error;
    }
}

TEST_F(NavMeshTest, BytesRoundTripToTheSameSurface) {
    const std::vector<std::uint8_t> bytes = mesh.toBytes();
    Result<NavMesh> loaded = NavMesh::fromBytes(bytes);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->toBytes(), bytes);
    EXPECT_EQ(loaded->settings(), mesh.settings());
    EXPECT_EQ(loaded->polygonCount(), mesh.polygonCount());
    const NavPath a = mesh.findPath({0, 0, -5}, {1, 0, 5});
    const NavPath b = loaded->findPath({0, 0, -5}, {1, 0, 5});
    // Asserted before the loop, which indexes both lists. Corners are then compared exactly, since
    // the same surface must give the same floats.
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_EQ(a.corners[i], b.corners[i]);
}

TEST_F(NavMeshTest, DamagedBytesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = mesh.toBytes();
    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Each call damages a fresh copy, so no case inherits another's change.
    auto with = [&](size_t at, std::uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    // XOR flips one bit whatever the byte holds, so the surface is sure to differ. The wrong
    // version and the missing tail must be named as such, not reported as a checksum mismatch.
    const Damage cases[] = {
        {"empty", {}, "too short"},
        {"truncated", {good.begin(), good.end() - 10}, "bytes of surface"},
        {"foreign", with(0, 'X'), "not a surface file"},
        {"newer format", with(4, 99), "format version 99"},
        {"bit rot in the surface",
         with(good.size() - 20, std::uint8_t(good[good.size() - 20] ^ 0x10)), "checksum"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<NavMesh> read = NavMesh::fromBytes(c.bytes);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
    }
}

}  // namespace
}  // namespace samerti
