/*
 * Enters a Body into its world's Physics when enabled, takes it out when disabled or destroyed,
 * and passes velocities to and from its Bullet body. That Bullet body lives in `state_` and may be
 * absent, so the velocity calls test for it and then answer zero or do nothing.
 */
#include "engine/physics/Body.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

Body::Body() = default;

Body::~Body() {
    if (physics_) physics_->remove(*this, false);
}

void Body::onEnable() {
    Physics* physics = world().tryService<Physics>();
    if (!physics) {
        Log::warning("object " + object().name() +
                     ": Body has no Physics service in its world and does not move");
        return;
    }
    physics->add(*this);
}

void Body::onDisable() {
    if (physics_) physics_->remove(*this, true);
}

Vec3 Body::velocity() const {
    if (!state_ || !state_->rigid || state_->kinematic) return {};
    return fromBt(state_->rigid->getLinearVelocity());
}

void Body::setVelocity(Vec3 velocity) {
    if (!state_ || !state_->rigid || state_->kinematic) return;
    state_->rigid->setLinearVelocity(toBt(velocity));
    // Bullet does not move sleeping bodies, so a body at rest has to be woken for the new velocity
    // to show.
    state_->rigid->activate(true);
}

Vec3 Body::angularVelocity() const {
    if (!state_ || !state_->rigid || state_->kinematic) return {};
    return fromBt(state_->rigid->getAngularVelocity());
}

bool Body::isSleeping() const {
    // A body that is kinematic or has no Bullet side counts as awake.
    return state_ && state_->rigid && !state_->kinematic && !state_->rigid->isActive();
}

void Body::reflect(TypeBuilder<Body>& t) {
    t.field("mass", &Body::mass)
        .field("isKinematic", &Body::isKinematic)
        .field("useGravity", &Body::useGravity)
        .field("drag", &Body::drag)
        .field("angularDrag", &Body::angularDrag)
        .field("freezeRotation", &Body::freezeRotation);
}

}  // namespace samerti
