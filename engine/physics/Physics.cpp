/*
 * Keeps the registry of colliders and bodies and drives each physics step, leaving the Bullet work
 * to Impl. Components register here and receive their state; registration, and removal while the
 * object lives, rebuilds the whole object, since its colliders can be part of its body's compound.
 * A step syncs transforms in, simulates, writes results back, syncs again and reports triggers.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSection.h"
#include "engine/scene/SceneSection.h"
#include "engine/scene/World.h"

namespace samerti {

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {
    world.assets().setLoader<TriangleMesh>(loadObjTriangles);
}

Physics::~Physics() {
    // Detaching comes before the reset, because Bullet's world still points at objects the state
    // owns.
    for (Collider* c : impl_->colliders) {
        impl_->detach(c->object());
        c->physics_ = nullptr;
        c->state_.reset();
    }
    for (Body* b : impl_->bodies) {
        b->physics_ = nullptr;
        b->state_.reset();
    }
}

Vec3 Physics::gravity() const { return fromBt(impl_->dynamics.getGravity()); }

void Physics::setGravity(Vec3 gravity) {
    impl_->dynamics.setGravity(toBt(gravity));
    // Bullet's setGravity also overwrites the gravity of bodies in its world, so those that opted
    // out are put back to zero.
    for (Body* b : impl_->bodies)
        if (b->state_->rigid && !b->state_->gravity)
            b->state_->rigid->setGravity(btVector3(0, 0, 0));
}

void Physics::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const auto set = [&](int x, int y) {
        // For layers 2 and 5 this changes bit 5 of matrix[2] and bit 2 of matrix[5]. touch() reads
        // one row only, so both must agree.
        if (collide) impl_->matrix[x] |= 1u << y;
        else impl_->matrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Re-adding every object drops the pairs the broadphase found under the old matrix.
    for (Collider* c : impl_->colliders) impl_->rebuild(c->object());
}

bool Physics::layersCollide(int a, int b) const {
    return a >= 0 && a < 32 && b >= 0 && b < 32 && impl_->touch(a, b);
}

void Physics::syncTransforms() { impl_->sync(); }

int Physics::colliderCount() const { return int(impl_->colliders.size()); }
int Physics::bodyCount() const { return int(impl_->bodies.size()); }

void Physics::beginFrame(float) { impl_->sync(); }

void Physics::physicsStep(float seconds) {
    impl_->sync();
    // Zero substeps makes Bullet advance once by exactly `seconds`, without slicing time itself.
    impl_->dynamics.stepSimulation(seconds, 0);
    impl_->writeBack();
    // writeBack has just changed Transforms; taking them in now lets triggers be tested at the new
    // poses.
    impl_->sync();
    impl_->reportTriggers();
}

void Physics::sceneLoaded() {
    const PhysicsSection section = activeSection<PhysicsSection>(impl_->world.scenes(), "physics");
    setGravity(section.gravity);
    std::fill(std::begin(impl_->matrix), std::end(impl_->matrix), 0xFFFFFFFFu);
    for (const auto& pair : section.ignoreLayerCollisions) {
        const int a = pair[0].index;
        const int b = pair[1].index;
        impl_->matrix[a] &= ~(1u << b);
        impl_->matrix[b] &= ~(1u << a);
    }
    // Once, under the scene's matrix: re-adding drops pairs the broadphase found under another.
    for (Collider* c : impl_->colliders) impl_->rebuild(c->object());
}

// -- Registration, called by the components --

void Physics::add(Collider& c) {
    c.physics_ = this;
    c.state_ = std::make_unique<Collider::State>();
    c.state_->id = impl_->nextId++;
    impl_->colliders.push_back(&c);
    impl_->rebuild(c.object());
}

void Physics::remove(Collider& c, bool whileAlive) {
    // Done first, while c still has the state its contacts are matched by.
    impl_->endContacts(c, whileAlive);
    if (whileAlive) {
        impl_->detach(c.object());
    } else {
        // Its object is being torn down around it: touch nothing but our own side.
        impl_->forget(c);
    }
    std::erase(impl_->colliders, &c);
    c.physics_ = nullptr;
    c.state_.reset();
    // detach dropped everything on the object, so what remains is built again, now without c.
    if (whileAlive) impl_->rebuild(c.object());
}

void Physics::add(Body& b) {
    b.physics_ = this;
    b.state_ = std::make_unique<Body::State>();
    b.state_->id = impl_->nextId++;
    impl_->bodies.push_back(&b);
    impl_->rebuild(b.object());
}

void Physics::remove(Body& b, bool whileAlive) {
    if (whileAlive) impl_->detach(b.object());
    else impl_->forget(b);
    std::erase(impl_->bodies, &b);
    b.physics_ = nullptr;
    b.state_.reset();
    if (whileAlive) impl_->rebuild(b.object());
}

void Physics::move(CharacterMover& mover, Vec3 delta) { impl_->moveMover(mover, delta); }

}  // namespace samerti
