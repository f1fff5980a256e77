#pragma once
// A world with physics, and small builders for the shapes the tests put in it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Body.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Register.h"
#include "engine/scene/World.h"

namespace samerti {

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : physics(world.addService<Physics>()) { registerPhysicsTypes(); }

    // A static box with its centre at `at`.
    SceneObject& box(std::string name, Vec3 at, Vec3 size, int layer = 0) {
        SceneObject& o = world.create(std::move(name));
        o.setLayer(layer);
        o.transform().setPosition(at);
        o.add<BoxCollider>().size = size;
        return o;
    }
    // A 40 x 40 m floor whose top is at y = 0.
    SceneObject& floor() { return box("floor", {0, -0.5f, 0}, {40, 1, 40}); }

    SceneObject& trigger(std::string name, Vec3 at, Vec3 size) {
        SceneObject& o = world.create(std::move(name));
        o.transform().setPosition(at);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = true;
        return o;
    }

    // An upright mover of height 2 and radius 0.5 standing with its feet at `feet`.
    CharacterMover& mover(Vec3 feet) {
        SceneObject& o = world.create("Player");
        o.setTag("Player");
        o.transform().setPosition(feet + Vec3{0, 1, 0});
        return o.add<CharacterMover>();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.runFrame(0.02f);
    }

    std::vector<std::string> log;  // what Recorders heard; outlives the world's last hooks
    World world;
    Physics& physics;
};

}  // namespace samerti
