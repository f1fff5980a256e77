// Mirroring into Bullet: each collider and body of ours has a Bullet side (a collision object,
// or a child of its body's compound), built when it joins and rebuilt from scratch whenever what
// it was made from changes. Moves are taken in by comparing transform stamps.

#include <algorithm>
#include <cmath>
#include <variant>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/TriangleTree.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

Physics::Impl::Impl(World& w) : world(w) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Only moving things are re-boxed every step; sync() re-boxes a static collider when game
    // code moves it.
    dynamics.setForceUpdateAllAabbs(false);
    // Bullet now asks needBroadphaseCollision() instead of comparing its own filter groups and
    // masks.
    dynamics.getPairCache()->setOverlapFilterCallback(this);
    std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
}

bool Physics::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // Triggers are tested by the physics step itself; two unmoving things never meet.
    if (isTriggerObject(a) || isTriggerObject(b)) return false;
    const bool dynA = !a->isStaticOrKinematicObject(), dynB = !b->isStaticOrKinematicObject();
    if (!dynA && !dynB) return false;
    // Parts of one object never meet. A mesh collider beside a Body is a static object in the same
    // place and would otherwise push that body away.
    return objectOf(a) != objectOf(b) && touch(layerOf(a), layerOf(b));
}

namespace {

float largest(Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Joins several lambdas into one visitor, so std::visit picks the branch by the type of the shape.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 (the fuzz build) deduces no aggregates

}  // namespace

// Builds the Bullet shape of a collider with the object's scale `s` worked in; the centre offset
// is left to the caller. Returns null for a mesh without triangles, and callers must then leave
// the collider out.
std::unique_ptr<btCollisionShape> Physics::Impl::makeShape(const Collider& c, Vec3 s) {
    const ColliderShape description = c.shape();
    return std::visit(
        Overloaded{
            [&](const BoxShape& box) -> std::unique_ptr<btCollisionShape> {
                // Bullet takes half sizes. A size of 2 at a mirrored scale of -3 gives -3, used as
                // 3; the lower bound keeps a flattened box from having no thickness.
                const Vec3 half = scale(box.size, s) * 0.5f;
                return std::make_unique<btBoxShape>(btVector3(std::max(std::abs(half.x), 1e-4f),
                                                              std::max(std::abs(half.y), 1e-4f),
                                                              std::max(std::abs(half.z), 1e-4f)));
            },
            [&](const SphereShape& sphere) -> std::unique_ptr<btCollisionShape> {
                // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3,
                // 2) becomes 1.5.
                return std::make_unique<btSphereShape>(std::max(sphere.radius * largest(s), 1e-4f));
            },
            [&](const CapsuleShape& capsule) -> std::unique_ptr<btCollisionShape> {
                const int axis = std::clamp(capsule.axis, 0, 2);
                const float along = std::abs(axis == 0 ? s.x : axis == 1 ? s.y : s.z);
                const float across = axis == 0   ? std::max(std::abs(s.y), std::abs(s.z))
                                     : axis == 1 ? std::max(std::abs(s.x), std::abs(s.z))
                                                 : std::max(std::abs(s.x), std::abs(s.y));
                const float r = std::max(capsule.radius * across, 1e-4f);
                // Bullet's capsule height leaves out the round ends. Radius 0.5 and height 2 along
                // y at scale (1, 2, 1) give along 2, across 1, r 0.5 and straight 2 * 2 - 1 = 3. A
                // capsule too short for its ends gets 0 and acts as a sphere.
                const float straight = std::max(capsule.height * along - 2 * r, 0.0f);
                if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
                if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
                return std::make_unique<btCapsuleShape>(r, straight);
            },
            [&](const UprightCapsuleShape& capsule) -> std::unique_ptr<btCollisionShape> {
                // The object's scale is left out here, unlike in the other forms.
                return std::make_unique<btCapsuleShape>(
                    capsule.radius, std::max(capsule.height - 2 * capsule.radius, 0.0f));
            },
            [&](const MeshShape& shape) -> std::unique_ptr<btCollisionShape> {
                const TriangleMesh* tris = shape.triangles;
                // Holds only while MeshCollider is the one collider that describes itself as a
                // MeshShape.
                const auto& mesh = static_cast<const MeshCollider&>(c);
                if (!tris || tris->indices.empty()) return nullptr;
                // Building the trees is the costly part, so `built_` survives rebuilds and is
                // replaced when the collider points to another mesh. The pointer is compared, not
                // the triangles.
                if (!mesh.built_ || mesh.built_->mesh.get() != tris) {
                    auto b = std::make_shared<MeshCollider::Built>();
                    // Bullet reads the index and vertex arrays in place, so this reference must
                    // keep them alive as long as the shape.
                    b->mesh = mesh.own_ ? mesh.own_ : mesh.mesh.shared();
                    btIndexedMesh part;
                    part.m_numTriangles = int(tris->indices.size() / 3);
                    part.m_triangleIndexBase =
                        reinterpret_cast<const unsigned char*>(tris->indices.data());
                    // Strides are in bytes: 3 * 4 = 12 from one triangle to the next. They must
                    // follow any change to the index or vertex type.
                    part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
                    part.m_numVertices = int(tris->vertices.size());
                    part.m_vertexBase =
                        reinterpret_cast<const unsigned char*>(tris->vertices.data());
                    part.m_vertexStride = sizeof(Vec3);
                    part.m_indexType = PHY_INTEGER;
                    part.m_vertexType = PHY_FLOAT;
                    b->arrays = std::make_unique<btTriangleIndexVertexArray>();
                    b->arrays->addIndexedMesh(part, PHY_INTEGER);
                    b->shape = std::make_unique<btBvhTriangleMeshShape>(b->arrays.get(), true);
                    b->rays = std::make_unique<TriangleTree>(*tris);
                    mesh.built_ = std::move(b);
                }
                // The scaled wrapper shares the tree; each collider gets its own.
                return std::make_unique<btScaledBvhTriangleMeshShape>(mesh.built_->shape.get(),
                                                                      toBt(s));
            },
        },
        description.form);
}

// Strips an object of its Bullet side but keeps the State records, which rebuild() fills again.
// Collision objects leave `dynamics` before they are freed because the world holds plain pointers
// to them.
void Physics::Impl::detach(SceneObject& o) {
    for (const auto& comp : o.components()) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_) {
            Collider::State& s = *c->state_;
            dropRays(*c);
            if (s.object) dynamics.removeCollisionObject(s.object.get());
            s.object.reset();
            s.shape.reset();
            s.body = nullptr;
            s.childIndex = -1;
        } else if (auto* b = dynamic_cast<Body*>(comp.get()); b && b->state_) {
            Body::State& s = *b->state_;
            if (s.rigid) dynamics.removeRigidBody(s.rigid.get());
            s.rigid.reset();
            s.compound.reset();
            s.children.clear();
        }
    }
}

// Takes one body apart. Its colliders have no collision object of their own, so they touch nothing
// until rebuild() places them again.
void Physics::Impl::forget(Body& b) {
    Body::State& s = *b.state_;
    if (s.rigid) dynamics.removeRigidBody(s.rigid.get());
    for (Collider* c : s.children) {
        c->state_->body = nullptr;
        c->state_->childIndex = -1;
    }
    s.children.clear();
    s.rigid.reset();
    s.compound.reset();
}
void Physics::Impl::forget(Collider& c) {
    Collider::State& s = *c.state_;
    dropRays(c);
    if (s.object) dynamics.removeCollisionObject(s.object.get());
    s.object.reset();
    // The compound points at this collider's shape, so the whole body goes, and stays without a
    // rigid body until the next rebuild(). A trigger or mesh beside a Body has `body` set too, but
    // its childIndex is -1.
    if (s.body && s.childIndex >= 0 && s.body->state_) forget(*s.body);
}

// rayMeshes holds plain pointers, so the entry has to go before the collider does.
void Physics::Impl::dropRays(Collider& c) {
    if (!c.state_->rays) return;
    std::erase(rayMeshes, &c);
    c.state_->rays = nullptr;
}

// Rays at a mesh collider go to its own tree unless a zero scale flattens it.
void Physics::Impl::takeRays(Collider& c) {
    auto* mesh = dynamic_cast<MeshCollider*>(&c);
    if (!mesh || !mesh->built_ || !mesh->built_->rays) return;
    // The negated comparison below turns away NaN as well as scales near zero.
    const btVector3 scaling = c.state_->shape->getLocalScaling();
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(scaling[i]) > 1e-6f)) return;
    c.state_->rays = mesh->built_->rays.get();
    rayMeshes.push_back(&c);
}

// A collider turned down here gets a collision object of its own in rebuild(), even beside a Body.
bool Physics::Impl::joinsBody(const Collider& c) {
    return !c.isTrigger && !dynamic_cast<const MeshCollider*>(&c) &&
           !dynamic_cast<const CharacterMover*>(&c);
}

// Makes an object's Bullet side anew. The body comes first: buildBody() claims colliders by
// setting their `body`, and the loop below gives the others separate objects.
void Physics::Impl::rebuild(SceneObject& o) {
    detach(o);
    Body* body = nullptr;
    // The first Body registered with physics wins; another on the same object gets no rigid body,
    // and sync() passes over it.
    for (const auto& comp : o.components())
        if (auto* b = dynamic_cast<Body*>(comp.get()); b && b->physics_ && !body) body = b;
    const Transform& t = o.transform();
    const Vec3 scale = t.lossyScale();
    const std::uint64_t stamp = stampOf(t);
    if (body) buildBody(*body, scale, stamp);
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->state_) continue;
        Collider::State& s = *c->state_;
        // These are the values sync() compares with. They are noted before the shape is made, so a
        // collider that yields no shape is not rebuilt at every sync(). Anything new that the
        // Bullet side depends on needs a note here and a test there.
        s.key = c->shape();
        s.scale = scale;
        s.stamp = stamp;
        s.layer = o.layer();
        s.trigger = c->isTrigger;
        if (s.body) continue;  // joined the body above
        // Set only after the test above, so it marks a collider that sits beside the body without
        // being in its compound.
        s.body = body;
        s.shape = makeShape(*c, scale);
        if (!s.shape) continue;
        s.shape->setUserPointer(c);
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.object->setUserPointer(c);
        // The user pointer is a bare void*; this index tells whether it leads to a Collider or a
        // Body.
        s.object->setUserIndex(int(OwnerKind::Collider));
        int flags = s.object->getCollisionFlags();
        if (dynamic_cast<CharacterMover*>(c)) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            s.object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        s.object->setCollisionFlags(flags);
        s.object->setWorldTransform(ownPose(*c));
        dynamics.addCollisionObject(s.object.get());
        takeRays(*c);
    }
}

// The pose of a collider that has its own collision object. A CharacterMover's centre turns with
// the object but is not scaled, and its shape does not tilt.
btTransform Physics::Impl::ownPose(const Collider& c) {
    const Transform& t = c.transform();
    if (dynamic_cast<const CharacterMover*>(&c))  // always upright
        return btTransform(btQuaternion::getIdentity(),
                           toBt(t.position() + t.rotation() * c.center));
    // The centre is scaled first, then turned and moved with the object: (0, 1, 0) at scale 2 lies
    // 2 along the object's own y axis.
    const Vec3 offset = scale(t.lossyScale(), c.center);
    return poseOf(t) * btTransform(btQuaternion::getIdentity(), toBt(offset));
}

// Gathers the object's joinable colliders into one compound and wraps it in a rigid body. The
// body's origin is the object's origin, which Bullet takes as the centre of mass wherever the
// colliders sit.
void Physics::Impl::buildBody(Body& b, Vec3 scale, std::uint64_t stamp) {
    Body::State& s = *b.state_;
    SceneObject& o = b.object();
    s.compound = std::make_unique<btCompoundShape>();
    s.compound->setUserPointer(nullptr);
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->state_ || !joinsBody(*c)) continue;
        Collider::State& cs = *c->state_;
        cs.shape = makeShape(*c, scale);
        if (!cs.shape) continue;
        cs.shape->setUserPointer(c);
        cs.body = &b;
        // `children` and the compound grow together, so one index fits both.
        cs.childIndex = int(s.children.size());
        s.compound->addChildShape(
            btTransform(btQuaternion::getIdentity(), toBt(samerti::scale(scale, c->center))),
            cs.shape.get());
        s.children.push_back(c);
    }
    s.kinematic = b.isKinematic;
    // Bullet takes a mass of 0 as immovable, so zero or less counts as 1. sync() applies the same
    // rule before comparing; otherwise such a body would be rebuilt every time.
    s.mass = b.mass > 0 ? b.mass : 1.0f;
    s.gravity = b.useGravity;
    s.layer = o.layer();
    s.stamp = stamp;
    const btScalar mass = s.kinematic ? 0 : s.mass;
    btVector3 inertia(0, 0, 0);
    if (!s.kinematic) {
        // Without colliders there is no extent to derive inertia from, and zero would keep the
        // body from ever turning. A mass of 2 gets 0.2 about each axis.
        if (s.children.empty()) inertia = btVector3(1, 1, 1) * (s.mass * 0.1f);
        else s.compound->calculateLocalInertia(mass, inertia);
    }
    // No motion state is given: poses pass through sync() and writeBack() instead.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s.compound.get(), inertia);
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    s.rigid = std::make_unique<btRigidBody>(info);
    s.rigid->setUserPointer(&b);
    s.rigid->setUserIndex(int(OwnerKind::Body));
    s.rigid->setWorldTransform(poseOf(o.transform()));
    if (s.kinematic) {
        s.rigid->setCollisionFlags(s.rigid->getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        s.rigid->setActivationState(DISABLE_DEACTIVATION);
    }
    // Must be set before addRigidBody(), which otherwise hands the body the world's gravity.
    if (!s.gravity) s.rigid->setFlags(s.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    dynamics.addRigidBody(s.rigid.get());
    if (!s.gravity) s.rigid->setGravity(btVector3(0, 0, 0));
    applyTuning(b);
}

// Settings that a live rigid body can take. sync() applies them without a rebuild, which would
// lose the velocity.
void Physics::Impl::applyTuning(Body& b) {
    btRigidBody& r = *b.state_->rigid;
    r.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
    r.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
}

// Takes in what changed on our side since the last call. A new shape, layer, trigger setting or
// scale rebuilds the whole object; a plain move only updates the pose. rebuild() refreshes the
// notes of all colliders on the object, so its siblings do not set off a second one.
void Physics::Impl::sync() {
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider& c = *colliders[i];
        Collider::State& s = *c.state_;
        const Transform& t = c.transform();
        const std::uint64_t stamp = stampOf(t);
        const bool moved = stamp != s.stamp;
        if (s.layer != c.object().layer() || s.trigger != c.isTrigger || !(s.key == c.shape()) ||
            (moved && t.lossyScale() != s.scale)) {
            rebuild(c.object());
            continue;
        }
        // Colliders in a compound have no object and move with their body.
        if (moved && s.object) {
            s.object->setWorldTransform(ownPose(c));
            dynamics.updateSingleAabb(s.object.get());
            s.stamp = stamp;
        }
    }
    for (Body* b : bodies) {
        Body::State& s = *b->state_;
        if (!s.rigid) continue;
        if (b->isKinematic != s.kinematic || (b->mass > 0 ? b->mass : 1.0f) != s.mass ||
            b->useGravity != s.gravity || b->object().layer() != s.layer) {
            rebuild(b->object());
            continue;
        }
        applyTuning(*b);
        const std::uint64_t stamp = stampOf(b->transform());
        if (stamp != s.stamp) {
            s.rigid->setWorldTransform(poseOf(b->transform()));
            // Without this, a sleeping body put in mid-air would hang there.
            s.rigid->activate(true);
            dynamics.updateSingleAabb(s.rigid.get());
            s.stamp = stamp;
        }
    }
}

// Copies simulated poses into the Transforms. Kinematic bodies are skipped because they follow
// their Transform, sleeping ones because they are not being moved.
void Physics::Impl::writeBack() {
    for (Body* b : bodies) {
        Body::State& s = *b->state_;
        if (!s.rigid || s.kinematic || !s.rigid->isActive()) continue;
        const btTransform& pose = s.rigid->getWorldTransform();
        b->transform().setPositionAndRotation(fromBt(pose.getOrigin()),
                                              normalized(fromBt(pose.getRotation())));
        // Otherwise sync() would take this write for a teleport and wake the body each time, so it
        // could never fall asleep.
        s.stamp = stampOf(b->transform());
    }
}

}  // namespace samerti
