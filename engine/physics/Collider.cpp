/*
 * Ties colliders to the physics service of their world and tells it what shape each one has.
 * Enabling registers a collider with the service, disabling or destroying takes it out, and a null
 * physics_ means there is nothing to take out. The concrete classes pack their current fields into
 * a fresh ColliderShape on request, so an edited field shows up as an unequal value.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

// -- Collider --

Collider::Collider() = default;

Collider::~Collider() {
    // The derived part is already destroyed here, so nothing reached from this call may use
    // shape(), which is pure virtual at this level.
    if (physics_) physics_->remove(*this, false);
}

void Collider::onEnable() {
    Physics* physics = world().tryService<Physics>();
    if (!physics) {
        Log::warning("object " + object().name() + ": " + type().name() +
                     " has no Physics service in its world and collides with nothing");
        // physics_ stays null, so onDisable() and the destructor later do nothing.
        return;
    }
    physics->add(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->remove(*this, true);
}

Body* Collider::attachedBody() const {
    if (state_) return state_->body;
    // With no state yet, the first Body among the object's components is the answer.
    for (const auto& c : object().components())
        if (auto* b = dynamic_cast<Body*>(c.get())) return b;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Vec3 at = transform().position();
    if (!state_ || !state_->shape) return {at, at};
    btTransform pose;
    if (state_->object) {
        pose = state_->object->getWorldTransform();
    } else if (state_->body && state_->body->state_ && state_->body->state_->rigid) {
        const Body::State& b = *state_->body->state_;
        // A collider without its own Bullet object is a child of the body's compound, so its pose
        // is body times child: an unrotated body at (0,5,0) with a child at (1,0,0) gives (1,5,0).
        pose = b.rigid->getWorldTransform() * b.compound->getChildTransform(state_->childIndex);
    } else {
        return {at, at};
    }
    btVector3 lo, hi;
    state_->shape->getAabb(pose, lo, hi);
    return {fromBt(lo), fromBt(hi)};
}

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
}

// -- BoxCollider --

ColliderShape BoxCollider::shape() const { return {center, BoxShape{size}}; }

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size);
}

// -- SphereCollider --

ColliderShape SphereCollider::shape() const { return {center, SphereShape{radius}}; }

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

// -- CapsuleCollider --

ColliderShape CapsuleCollider::shape() const {
    return {center, CapsuleShape{radius, height, direction}};
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// -- MeshCollider --

void MeshCollider::setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = std::move(vertices);
    m->indices = std::move(indices);
    // Checked before anything is assigned, so a bad mesh leaves the previous triangles in use.
    if (std::string problem = m->check(); !problem.empty()) {
        Log::error("object " + object().name() + ", MeshCollider: " + problem);
        return;
    }
    own_ = std::move(m);
    mesh = {};
    // A new mesh may land at a freed one's address, so the pointer alone could compare equal; the
    // count makes the shape differ.
    ++version_;
}

const TriangleMesh* MeshCollider::triangles() const {
    if (own_) return own_.get();
    return mesh.get();
}

ColliderShape MeshCollider::shape() const { return {center, MeshShape{triangles(), version_}}; }

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>().field("mesh", &MeshCollider::mesh);
}

}  // namespace samerti
