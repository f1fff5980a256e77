#pragma once
// Private to engine/physics: the service's Bullet side (Physics::Impl), what colliders and bodies
// keep of theirs, and the conversions between our math types and Bullet's.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TriangleTree.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace samerti {

class World;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// Which of ours a Bullet collision object stands for (btCollisionObject::getUserIndex).
enum class OwnerKind { Collider = 1, Body = 2 };

inline Collider* colliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == int(OwnerKind::Collider)
               ? static_cast<Collider*>(o->getUserPointer())
               : nullptr;
}

inline Body* bodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == int(OwnerKind::Body) ? static_cast<Body*>(o->getUserPointer())
                                                          : nullptr;
}

inline bool isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Changes whenever any transform up the chain changes or the chain itself does.
inline std::uint64_t stampOf(const Transform& transform) {
    std::uint64_t s = 1469598103934665603ull;
    for (const Transform* t = &transform; t; t = t->parent()) {
        s = (s ^ t->changeCount()) * 1099511628211ull;
        s = (s ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
    }
    return s;
}

inline btTransform poseOf(const Transform& t) {
    return btTransform(toBt(normalized(t.rotation())), toBt(t.position()));
}

struct Collider::State {
    std::uint64_t id = 0;                       // registration order, for repeatable reports
    std::unique_ptr<btCollisionShape> shape;    // null while there is nothing to collide with
    std::unique_ptr<btCollisionObject> object;  // own object; null while part of a body
    Body* body = nullptr;                       // the body it moves with or follows
    int childIndex = -1;                        // place in the body's compound, or -1
    ColliderShape key;                          // what `shape` was made from
    Vec3 scale{1, 1, 1};
    std::uint64_t stamp = 0;  // transform chain stamp of the last pose taken
    int layer = 0;
    bool trigger = false;
    // A mesh collider's own ray tree (TriangleTree.h), owned by the collider: rays at it are
    // answered there and Bullet skips it. Null for other shapes and for flattening scales.
    const TriangleTree* rays = nullptr;
};

// Bullet keeps pointers into the triangles and its tree over them; rays use a tree of ours.
struct MeshCollider::Built {
    std::shared_ptr<const TriangleMesh> mesh;  // keeps the arrays Bullet points into alive
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<TriangleTree> rays;
};

struct Body::State {
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Collider*> children;  // in compound child order
    std::uint64_t stamp = 0;
    // The fields the rigid body was built from.
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    int layer = 0;
};

// The Bullet side of a Physics service. Its jobs live in the files named after them:
//   BulletMirror.cpp      colliders and bodies mirrored into Bullet, and kept in step with game
//   code TriggerContacts.cpp   which triggers overlap what, and the enter, stay and exit reports
//   Queries.cpp           ray casts (our own walk of the broadphase tree), sphere casts, overlaps
//   StaticGeometry.cpp    the level's solid triangles for the navigation surface
//   CharacterMover.cpp    the mover's slide, step and depenetration
struct Physics::Impl : btOverlapFilterCallback {
    explicit Impl(World& w);

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::uint32_t matrix[32];          // bit b of matrix[a]: layers a and b touch
    std::vector<Collider*> colliders;  // registration order
    std::vector<Body*> bodies;         // registration order
    std::vector<Collider*> rayMeshes;  // colliders whose rays go to their own tree
    std::uint64_t nextId = 1;

    [[nodiscard]] bool touch(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

    // -- What a Bullet object stands for --
    static SceneObject* objectOf(const btCollisionObject* o);
    static int layerOf(const btCollisionObject* o);
    // The collider a query result names: an own object's collider, or a body's child.
    static Collider* resolve(const btCollisionObject* o, int childIndex);
    static Collider* resolve(const btCollisionObjectWrapper* w);
    // World pose of a collider's shape.
    static btTransform shapePose(const Collider& c);
    // Whether a world point lies inside a convex collider (meshes have no inside).
    static bool contains(const Collider& c, const btVector3& point);

    // -- Mirroring into Bullet (BulletMirror.cpp) --
    // Broadphase filter: which pairs the simulation itself resolves.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    // Builds the Bullet side of every collider and body of one object afresh.
    void rebuild(SceneObject& o);
    // Drops the Bullet side of every collider and body of one object.
    void detach(SceneObject& o);
    // Teardown without touching the object: drops the Bullet side of one collider or body.
    void forget(Body& b);
    void forget(Collider& c);
    // Takes in what game code moved or changed since the last look.
    void sync();
    // Dynamic bodies write where the simulation took them back to their Transforms.
    void writeBack();

    // -- Trigger contacts (TriggerContacts.cpp) --
    struct Contact {
        Collider* trigger;
        Collider* other;
        std::uint64_t triggerId, otherId;
        Ref<Collider> triggerRef, otherRef;
        friend bool operator<(const Contact& a, const Contact& b) {
            return a.triggerId != b.triggerId ? a.triggerId < b.triggerId : a.otherId < b.otherId;
        }
        friend bool operator==(const Contact& a, const Contact& b) {
            return a.triggerId == b.triggerId && a.otherId == b.otherId;
        }
    };
    std::vector<Contact> contacts;  // sorted

    // After a step: exits, then enters, then stays (Physics.h).
    void reportTriggers();
    // Ends every contact of `c` at once (it is leaving the world); `tell` runs onTriggerExit.
    void endContacts(Collider& c, bool tell);

    // -- Queries (Queries.cpp) --
    struct QueryFilter {
        LayerMask mask = LayerMask::all();
        bool triggers = true;
        const Impl* impl = nullptr;
        const CharacterMover* mover = nullptr;  // sweeping a mover: its own rules apply

        [[nodiscard]] bool accepts(const btCollisionObject* o) const;
    };
    // What a ray meets, one hit per collider, nearest first; a nearest-hit ray (`all` false) may
    // leave out anything past the first. Valid until the next ray.
    const std::vector<std::pair<float, RayHit>>& ray(Vec3 origin, Vec3 direction, float maxDistance,
                                                     LayerMask mask, QueryTriggers triggers,
                                                     bool all) const;
    // Every collider `shape` at `pose` touches, in registration order.
    std::vector<Collider*> overlap(const btCollisionShape& shape, const btTransform& pose,
                                   const QueryFilter& filter) const;
    // The first thing a convex shape swept from `from` to `to` meets.
    struct SweepHit {
        Collider* collider = nullptr;  // null: nothing met
        float fraction = 1;            // of the way from `from` to `to`
        Vec3 point, normal;
    };
    // `skip`: colliders to pass through (those overlapping at the start). `facingOnly`: movers
    // ignore surfaces they slide along or leave; otherwise normals face back along the sweep.
    SweepHit sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                   Vec3 direction, const QueryFilter& filter, const std::vector<Collider*>* skip,
                   bool facingOnly) const;

    // -- Character movers (CharacterMover.cpp) --
    void moveMover(CharacterMover& m, Vec3 delta);

private:
    // BulletMirror.cpp
    // A new Bullet shape for the collider's shape at world scale `scale` (centre not applied);
    // nullptr when there is nothing to collide with (a mesh collider without a mesh).
    [[nodiscard]] static std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 scale);
    static bool joinsBody(const Collider& c);
    static btTransform ownPose(const Collider& c);
    static void applyTuning(Body& b);
    void buildBody(Body& b, Vec3 scale, std::uint64_t stamp);
    void dropRays(Collider& c);
    void takeRays(Collider& c);

    // TriggerContacts.cpp
    enum class Hook { Enter, Stay, Exit };
    struct CandidateCollector;
    struct OverlapCollector;
    static bool moves(const Collider& c);
    static void notify(Collider& self, Collider& other, Hook hook);
    static void report(const Contact& c, Hook hook);
    std::vector<Contact> findContacts();

    // Queries.cpp
    struct RayCollector;
    struct OverlapQuery;
    struct SweepCollector;
    // The nearest hit of a ray (`dir` unit length) on a mesh collider's own tree, at most
    // `reach` metres away.
    static std::optional<RayHit> castMesh(Collider& c, Vec3 origin, Vec3 dir, float reach);
    struct OpenNode {
        const btDbvtNode* node;
        float near;  // where the ray enters its box, as a fraction of the ray
    };
    // Hands the collector every object whose box the ray crosses, nearer boxes first.
    void walkRay(RayCollector& cb) const;
    // The walk's open nodes and the hits of the last ray, kept between queries (which run one
    // at a time) to save allocating.
    mutable std::vector<OpenNode> rayStack;
    mutable std::vector<std::pair<float, RayHit>> rayHits;

    // CharacterMover.cpp
    struct Sweep;
    struct PenetrationCollector;
    Sweep sweepMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist) const;
    Vec3 slide(const CharacterMover& m, Vec3 pos, Vec3 motion, float cosSlope, bool flattenWalls,
               bool* blocked = nullptr) const;
    Vec3 depenetrate(const CharacterMover& m, Vec3 pos);
    bool onStepEdge(const CharacterMover& m, Vec3 centre, const Sweep& down, float cosSlope) const;
};

// Asked for every broadphase pair, ray leaf and hit: inline, for the queries' sake.

inline SceneObject* Physics::Impl::objectOf(const btCollisionObject* o) {
    if (Collider* c = colliderOf(o)) return &c->object();
    if (Body* b = bodyOf(o)) return &b->object();
    return nullptr;
}
inline int Physics::Impl::layerOf(const btCollisionObject* o) {
    if (Collider* c = colliderOf(o)) return c->state_->layer;
    if (Body* b = bodyOf(o)) return b->state_->layer;
    return 0;
}

inline Collider* Physics::Impl::resolve(const btCollisionObject* o, int childIndex) {
    if (Collider* c = colliderOf(o)) return c;
    if (Body* b = bodyOf(o)) {
        const auto& children = b->state_->children;
        if (childIndex >= 0 && size_t(childIndex) < children.size())
            return children[size_t(childIndex)];
        return children.empty() ? nullptr : children.front();
    }
    return nullptr;
}
inline Collider* Physics::Impl::resolve(const btCollisionObjectWrapper* w) {
    if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c;
    return resolve(w->getCollisionObject(), -1);
}

inline btTransform Physics::Impl::shapePose(const Collider& c) {
    const Collider::State& s = *c.state_;
    if (s.object) return s.object->getWorldTransform();
    if (s.body && s.body->state_->rigid) {
        const Body::State& b = *s.body->state_;
        return b.rigid->getWorldTransform() * b.compound->getChildTransform(s.childIndex);
    }
    return btTransform::getIdentity();
}

inline bool Physics::Impl::contains(const Collider& c, const btVector3& point) {
    const btCollisionShape* shape = c.state_->shape.get();
    if (!shape) return false;
    const btVector3 p = shapePose(c).invXform(point);
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
        return p.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* capsule = static_cast<const btCapsuleShape*>(shape);
        const int axis = capsule->getUpAxis();
        btVector3 q = p;
        const btScalar half = capsule->getHalfHeight();
        q[axis] = q[axis] > half ? q[axis] - half : (q[axis] < -half ? q[axis] + half : 0);
        return q.length() <= capsule->getRadius();
    }
    default: return false;
    }
}

}  // namespace samerti
