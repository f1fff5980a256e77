// Bodies: falling and landing, kinematic bodies that follow their Transform, the hand-over back
// to the simulation, and repeatable runs.

#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace samerti {
namespace {

// Each test builds a small scene, advances the simulation by counted steps, and reads positions
// and velocities back from the objects. A step is 0.02 s, so step counts convert to seconds of
// simulated time. Resting and pushed bodies are compared within tolerances, because contact
// settling is not exact. The repeatability test is the exception: it builds its own worlds and
// compares floats exactly.
class SimulationTest : public PhysicsFixture {};

// Half of the 0.4 m edge is 0.2 m, so a crate lying flat on the floor has its centre at y = 0.2,
// the height the landing checks expect.
SceneObject& crate(World& world, Vec3 at) {
    SceneObject& o = world.create("crate");
    o.transform().setPosition(at);
    o.add<BoxCollider>().size = {0.4f, 0.4f, 0.4f};
    o.add<Body>();
    return o;
}

TEST_F(SimulationTest, DynamicBodyFallsAndLandsOnTheFloor) {
    floor();
    SceneObject& c = crate(world, {0, 3, 0});
    // Ten steps are 0.2 s of free fall: speed reaches about 1.96 m/s and the drop is about 0.2 m,
    // enough to clear both limits.
    step(10);
    const float falling = c.transform().position().y;
    EXPECT_LT(falling, 2.9f);
    EXPECT_LT(c.get<Body>().velocity().y, -1.0f);
    step(150);
    EXPECT_NEAR(c.transform().position().y, 0.2f, 0.02f);
    EXPECT_NEAR(length(c.get<Body>().velocity()), 0.0f, 0.05f);
}

TEST_F(SimulationTest, BodyWithoutGravityStaysWhereItIs) {
    SceneObject& c = crate(world, {0, 3, 0});
    c.get<Body>().useGravity = false;
    step(20);
    EXPECT_NEAR(c.transform().position().y, 3.0f, 1e-5f);
}

TEST_F(SimulationTest, KinematicItemFollowsTheHandAndFallsAndLandsWhenReleased) {
    floor();
    SceneObject& hand = world.create("hand");
    hand.transform().setPosition({0, 1.5f, 0});
    SceneObject& item = crate(world, {3, 0.2f, 0});
    step();

    // Picked up: kinematic, parented to the hand at its origin.
    item.get<Body>().isKinematic = true;
    item.transform().setParent(&hand.transform(), false);
    // Attaching with false does not place the item at the hand by itself; zeroing the local
    // position does.
    item.transform().setLocalPosition({});
    step();
    hand.transform().setPosition({1, 1.6f, 2});
    step(5);
    EXPECT_NEAR(distance(item.transform().position(), Vec3{1, 1.6f, 2}), 0.0f, 1e-4f);
    EXPECT_NEAR(distance(item.get<BoxCollider>().bounds().center(), Vec3{1, 1.6f, 2}), 0.0f, 1e-3f);
    EXPECT_EQ(item.get<Body>().velocity(), Vec3{});

    // Dropped: back to the simulation where the hand is, at rest, and it falls and lands.
    item.transform().setParent(nullptr, true);
    item.get<Body>().isKinematic = false;
    step();
    // One step of gravity gives -0.1962 m/s. Velocity left over from the hand's jump would show up
    // here or in x.
    EXPECT_NEAR(item.get<Body>().velocity().y, -9.81f * 0.02f, 0.01f);
    EXPECT_NEAR(item.get<Body>().velocity().x, 0.0f, 1e-4f);
    step(150);
    EXPECT_NEAR(item.transform().position().y, 0.2f, 0.02f);
    EXPECT_NEAR(item.transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(item.transform().position().z, 2.0f, 0.05f);
}

TEST_F(SimulationTest, KinematicBodyPushesDynamicOnesAside) {
    floor();
    SceneObject& pusher = world.create("pusher");
    pusher.transform().setPosition({-2, 0.5f, 0});
    pusher.add<BoxCollider>();
    pusher.add<Body>().isKinematic = true;
    SceneObject& c = crate(world, {0, 0.2f, 0});
    // 100 moves of 0.04 m carry the pusher 4 m, from x = -2 to 2, with a step after each so
    // contacts can act.
    for (int i = 0; i < 100; ++i) {
        pusher.transform().translate({0.04f, 0, 0}, Space::World);
        step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-3f);
    EXPECT_GT(c.transform().position().x, 2.5f);  // pushed ahead of the pusher's face
}

TEST_F(SimulationTest, MovingADynamicBodyTeleportsIt) {
    floor();
    SceneObject& c = crate(world, {0, 0.2f, 0});
    step(20);
    c.transform().setPosition({5, 0.2f, 5});
    step(2);
    EXPECT_NEAR(c.transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(c.transform().position().z, 5.0f, 1e-3f);
}

// Everything a run produced that a second run must repeat exactly.
std::vector<float> runPile() {
    // A fresh world per call keeps the second run free of state from the first.
    World world;
    world.addService<Physics>();
    SceneObject& ground = world.create("floor");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {40, 1, 40};
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = world.create("crate");
        o.transform().setPosition(
            {0.13f * float(i % 3), 0.5f + 0.45f * float(i), 0.07f * float(i % 2)});
        o.transform().setEulerAngles({float(i * 7), float(i * 13), 0});
        o.add<BoxCollider>().size = {0.4f, 0.4f, 0.4f};
        o.add<Body>();
        crates.push_back(&o);
    }
    for (int i = 0; i < 200; ++i) world.runFrame(0.02f);
    std::vector<float> out;
    for (SceneObject* o : crates) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST_F(SimulationTest, TheSameRunGivesTheSameResult) {
    const std::vector<float> first = runPile();
    // Exact equality is intended: a difference in one bit of one crate's pose can fail the test.
    EXPECT_EQ(first, runPile());
}

}  // namespace
}  // namespace samerti
