// The character mover: grounded on flat ground and slopes, sliding along walls, not tunnelling,
// steps it climbs and ledges it does not, crouching, and its velocity.

#include <cmath>
#include <string>

#include "tests/physics/PhysicsFixture.h"

namespace samerti {
namespace {

// Moves a character mover over floors, ramps and ledges, against walls and under ceilings, and
// checks where it ends up. Most tests first let it settle with a few steps of pure fall, then walk
// it and read its position, grounded state or velocity. walk() follows each move() with one
// physics step, so the two stay in pace. feet() gives the capsule's lowest point, which stays
// comparable when height and centre change.
class MoverTest : public PhysicsFixture {
protected:
    // The player's motion: `speed` along `dir` and a constant fall, for one physics step.
    void walk(CharacterMover& m, Vec3 dir, float speed, int steps, float fall = 10.0f) {
        for (int i = 0; i < steps; ++i) {
            // Turns a velocity into the displacement for one step; 0.02 must match the frame time
            // used by the fixture's step(). At speed 4 and fall 10 that is 0.08 m forward and 0.2
            // m down.
            m.move(Vec3{dir.x * speed, -fall, dir.z * speed} * 0.02f);
            step();
        }
    }
    Vec3 feet(const CharacterMover& m) const {
        return m.transform().position() + m.center - Vec3{0, m.height() / 2, 0};
    }
};

TEST_F(MoverTest, LandsAndIsGroundedOnFlatGround) {
    floor();
    CharacterMover& m = mover({0, 1, 0});
    EXPECT_FALSE(m.isGrounded());
    walk(m, {}, 0, 1);
    // One step covers 0.2 m of the 1 m drop; the ten further steps ask for 2 m, more than enough
    // to land.
    EXPECT_FALSE(m.isGrounded());  // still falling
    EXPECT_NEAR(m.velocity().y, -10.0f, 1e-3f);
    walk(m, {}, 0, 10);
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(feet(m).y, 0.0f, 0.02f);
    walk(m, {0, 0, 1}, 4, 10);
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(feet(m).y, 0.0f, 0.02f);
    EXPECT_NEAR(m.velocity().z, 4.0f, 1e-3f);
    // The move still asks for 10 m/s downwards, but the floor stops it: the velocity tells the
    // motion achieved, not the one requested.
    EXPECT_NEAR(m.velocity().y, 0.0f, 1e-3f);
}

struct SlopeCase {
    const char* name;
    float degrees;
    bool grounded;  // standing on it after walking up
    bool climbs;    // gains height walking into it
};

class MoverSlopeTest : public MoverTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(MoverSlopeTest, WalksUpWalkableSlopesOnly) {
    const SlopeCase& c = GetParam();
    floor();
    // A ramp rising along +Z from z = 1.
    SceneObject& ramp = box("ramp", {0, 0, 0}, {6, 0.5f, 20});
    // The angle is negative because a positive turn about X would lower the +Z end.
    ramp.transform().setEulerAngles({-c.degrees, 0, 0});
    const float rad = c.degrees * kDeg2Rad;
    // Puts the lower edge of the ramp's top at y = 0, z = 1 for every angle: from that edge the
    // centre is 10 m up the slope, half the length, and 0.25 m below the surface, half the
    // thickness.
    ramp.transform().setPosition({0, std::sin(rad) * 10 - std::cos(rad) * 0.25f,
                                  1 + std::cos(rad) * 10 + std::sin(rad) * 0.25f});
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 5);
    ASSERT_TRUE(m.isGrounded());
    walk(m, {0, 0, 1}, 3, 50);
    if (c.climbs) EXPECT_GT(feet(m).y, 0.5f);
    else EXPECT_LT(feet(m).y, 0.4f);
    if (c.grounded) {
        // Standing still on it keeps the mover grounded.
        walk(m, {}, 0, 3);
        EXPECT_TRUE(m.isGrounded());
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, MoverSlopeTest,
                         ::testing::Values(SlopeCase{"Gentle", 15, true, true},
                                           SlopeCase{"Steep", 35, true, true},
                                           SlopeCase{"TooSteep", 65, false, false}),
                         [](const ::testing::TestParamInfo<SlopeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MoverTest, SlidesOffTooSteepGroundAndIsNotGroundedThere) {
    SceneObject& ramp = box("ramp", {0, 0, 0}, {10, 0.5f, 10});
    ramp.transform().setEulerAngles({-60, 0, 0});
    CharacterMover& m = mover({0, 3, 0});
    const float startY = m.transform().position().y;
    // Of the 6 m of fall asked for, about 2 m pass before the capsule meets the 60 degree face.
    // The remaining steps press it against ground that must not count as standing.
    walk(m, {}, 0, 30);
    EXPECT_FALSE(m.isGrounded());
    EXPECT_LT(m.transform().position().y, startY - 0.5f);
}

TEST_F(MoverTest, SlidesAlongAWallInsteadOfStopping) {
    floor();
    box("wall", {0, 1.5f, 2}, {20, 3, 0.4f});  // face at z = 1.8
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    // The 4 m of diagonal walking are about 2.83 m along each axis. The wall stops the z part at
    // 1.3, while nearly all of the x part must remain.
    walk(m, normalized(Vec3{1, 0, 1}), 4, 50);
    const Vec3 at = m.transform().position();
    EXPECT_NEAR(at.z, 1.8f - 0.5f, 0.02f);  // against the wall
    EXPECT_GT(at.x, 2.7f);                  // keeps the part of the motion along it
    EXPECT_TRUE(m.isGrounded());
}

TEST_F(MoverTest, DoesNotTunnelThroughAThinWallAtSpeed) {
    floor();
    box("wall", {0, 1.5f, 2}, {20, 3, 0.05f});
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    // The end point lies far behind the 0.05 m wall, so a check of the destination alone would let
    // it through; the path has to be swept.
    m.move({0, 0, 30});  // one huge step
    EXPECT_LT(m.transform().position().z, 2.0f - 0.5f);
}

TEST_F(MoverTest, BlocksOnTheSideOfAWallWhenIgnoringLayersAllowsPassing) {
    floor();
    SceneObject& wall = box("glass", {0, 1.5f, 2}, {20, 3, 0.4f}, 9);
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    // Switching the pair off must affect the mover's own sweeps. The 3.2 m walk then carries it
    // through the glass, which spans z = 1.8 to 2.2.
    physics.setLayersCollide(0, 9, false);
    walk(m, {0, 0, 1}, 4, 40);
    EXPECT_GT(m.transform().position().z, 2.5f);
    (void)wall;
}

struct LedgeCase {
    const char* name;
    float height;
    bool climbs;
};

class MoverLedgeTest : public MoverTest, public ::testing::WithParamInterface<LedgeCase> {};

TEST_P(MoverLedgeTest, StepsOntoLowLedgesOnly) {
    const LedgeCase& c = GetParam();
    floor();
    box("ledge", {0, c.height / 2, 5}, {10, c.height, 6});  // front face at z = 2
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    walk(m, {0, 0, 1}, 3, 60);
    if (c.climbs) {
        EXPECT_GT(m.transform().position().z, 3.0f);
        EXPECT_NEAR(feet(m).y, c.height, 0.02f);
        EXPECT_TRUE(m.isGrounded());
    } else {
        // A blocked capsule of radius 0.5 stops with its centre near 2 - 0.5 = 1.5; the extra 0.01
        // is tolerance.
        EXPECT_LT(m.transform().position().z, 2.0f - 0.49f);
        EXPECT_NEAR(feet(m).y, 0.0f, 0.02f);
    }
}

// The rows bracket the default step height: 0.28 m is climbed and 0.7 m is not. A change to that
// default may need new rows.
INSTANTIATE_TEST_SUITE_P(Ledges, MoverLedgeTest,
                         ::testing::Values(LedgeCase{"Kerb", 0.15f, true},
                                           LedgeCase{"Step", 0.28f, true},
                                           LedgeCase{"Table", 0.7f, false}),
                         [](const ::testing::TestParamInfo<LedgeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MoverTest, CrouchShrinksTheCapsuleAndStandingGrowsItBack) {
    floor();
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    const float normal = 2.0f, crouched = 1.0f;
    // The player keeps the bottom in place: centre = (0, -(normal - height) / 2, 0).
    m.setHeight(crouched);
    // Halving the height alone would lift the feet by 0.5 m. With the centre at -0.5 they stay at
    // 1 - 0.5 - 0.5 = 0.
    m.center = {0, -(normal - crouched) / 2, 0};
    walk(m, {}, 0, 2);
    EXPECT_NEAR(feet(m).y, 0.0f, 0.02f);
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(m.bounds().max.y, 1.0f, 0.03f);
    // A ray at head height passes over the crouched capsule.
    EXPECT_FALSE(physics.rayCast({0, 1.5f, -3}, {0, 0, 1}, 6));
    // Crawls under a low beam that blocks a standing capsule.
    box("beam", {0, 1.6f, 3}, {4, 0.8f, 1});  // underside at 1.2
    walk(m, {0, 0, 1}, 3, 80);
    // The beam ends at z = 3.5, so past 4.0 the whole capsule of radius 0.5 is clear and has room
    // to stand up.
    EXPECT_GT(m.transform().position().z, 4.0f);
    m.setHeight(normal);
    m.center = {};
    walk(m, {}, 0, 2);
    EXPECT_NEAR(m.bounds().max.y, 2.0f, 0.03f);
    EXPECT_TRUE(physics.rayCast({0, 1.5f, m.transform().position().z - 3}, {0, 0, 1}, 6));
}

TEST_F(MoverTest, GrowingUnderALowCeilingKeepsItOnTheFloorAndItStillWalks) {
    floor();
    box("ceiling", {0, 1.7f, 0}, {10, 1, 10});  // underside at 1.2
    CharacterMover& m = mover({0, 0, 0});
    m.setHeight(1.0f);
    m.center = {0, -0.5f, 0};
    walk(m, {}, 0, 3);
    // The 2 m capsule now reaches into the ceiling at 1.2. Resolving that overlap must neither
    // push it through the floor nor pin it: over 0.5 m of the 0.8 m walk has to succeed.
    m.setHeight(2.0f);
    m.center = {};
    walk(m, {1, 0, 0}, 2, 20);
    EXPECT_NEAR(feet(m).y, 0.0f, 0.05f);
    EXPECT_GT(m.transform().position().x, 0.5f);
}

TEST_F(MoverTest, DynamicBodiesDoNotPushThroughIt) {
    floor();
    CharacterMover& m = mover({0, 0, 0});
    walk(m, {}, 0, 3);
    SceneObject& crate = box("crate", {0, 3, 0}, {0.4f, 0.4f, 0.4f});
    crate.add<Body>();
    walk(m, {}, 0, 100);
    EXPECT_GT(crate.transform().position().y, 1.9f);  // resting on the capsule's top or off it
    EXPECT_NEAR(feet(m).y, 0.0f, 0.02f);
}

TEST_F(MoverTest, HeldItemParentedToItDoesNotBlockIt) {
    floor();
    CharacterMover& m = mover({0, 0, 0});
    SceneObject& item = world.create("item", &m.transform());
    // The item spans z = 0.45 to 0.75, so it sticks out in front of the 0.5 m capsule and would
    // stop every forward sweep if it counted as an obstacle.
    item.transform().setLocalPosition({0, 0.3f, 0.6f});
    item.add<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    // Kinematic, so gravity does not pull it away and it follows its parent.
    item.add<Body>().isKinematic = true;
    walk(m, {}, 0, 3);
    walk(m, {0, 0, 1}, 3, 20);
    EXPECT_GT(m.transform().position().z, 1.0f);
}

}  // namespace
}  // namespace samerti
