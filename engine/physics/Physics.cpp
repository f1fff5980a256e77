#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <nlohmann/json.hpp>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSection.h"
#include "engine/physics/TriangleTree.h"
#include "engine/scene/SceneSection.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

constexpr float kSkin = 0.01f;         // movers stop this far short of what they touch
constexpr float kGroundProbe = 0.02f;  // movers count as grounded this close above the ground

// Changes whenever any transform up the chain changes or the chain itself does.
std::uint64_t stampOf(const Transform& transform) {
    std::uint64_t s = 1469598103934665603ull;
    for (const Transform* t = &transform; t; t = t->parent()) {
        s = (s ^ t->changeCount()) * 1099511628211ull;
        s = (s ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
    }
    return s;
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(normalized(t.rotation())), toBt(t.position()));
}

Collider* colliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == int(OwnerKind::Collider)
               ? static_cast<Collider*>(o->getUserPointer())
               : nullptr;
}

Body* bodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == int(OwnerKind::Body) ? static_cast<Body*>(o->getUserPointer())
                                                          : nullptr;
}

bool isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace

struct Physics::Impl : btOverlapFilterCallback {
    explicit Impl(World& w) : world(w) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        // Only moving things are re-boxed every step; sync() re-boxes a static collider when
        // game code moves it.
        dynamics.setForceUpdateAllAabbs(false);
        dynamics.getPairCache()->setOverlapFilterCallback(this);
        std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
    }

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::uint32_t matrix[32];              // bit b of matrix[a]: layers a and b touch
    std::vector<Collider*> colliders;      // registration order
    std::vector<Body*> bodies;             // registration order
    std::vector<Collider*> rayMeshes;      // colliders whose rays go to their own tree
    std::uint64_t nextId = 1;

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

    [[nodiscard]] bool touch(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

    // -- Broadphase filter: which pairs the simulation itself resolves --
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Triggers are tested by the physics step itself; two unmoving things never meet.
        if (isTriggerObject(a) || isTriggerObject(b)) return false;
        const bool dynA = !a->isStaticOrKinematicObject(), dynB = !b->isStaticOrKinematicObject();
        if (!dynA && !dynB) return false;
        return objectOf(a) != objectOf(b) && touch(layerOf(a), layerOf(b));
    }

    static SceneObject* objectOf(const btCollisionObject* o) {
        if (Collider* c = colliderOf(o)) return &c->object();
        if (Body* b = bodyOf(o)) return &b->object();
        return nullptr;
    }
    static int layerOf(const btCollisionObject* o) {
        if (Collider* c = colliderOf(o)) return c->state_->layer;
        if (Body* b = bodyOf(o)) return b->state_->layer;
        return 0;
    }

    // The collider a query result names: an own object's collider, or a body's child.
    static Collider* resolve(const btCollisionObject* o, int childIndex) {
        if (Collider* c = colliderOf(o)) return c;
        if (Body* b = bodyOf(o)) {
            const auto& children = b->state_->children;
            if (childIndex >= 0 && size_t(childIndex) < children.size())
                return children[size_t(childIndex)];
            return children.empty() ? nullptr : children.front();
        }
        return nullptr;
    }
    static Collider* resolve(const btCollisionObjectWrapper* w) {
        if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c;
        return resolve(w->getCollisionObject(), -1);
    }

    // World pose of a collider's shape.
    static btTransform shapePose(const Collider& c) {
        const Collider::State& s = *c.state_;
        if (s.object) return s.object->getWorldTransform();
        if (s.body && s.body->state_->rigid) {
            const Body::State& b = *s.body->state_;
            return b.rigid->getWorldTransform() * b.compound->getChildTransform(s.childIndex);
        }
        return btTransform::getIdentity();
    }

    // Whether a world point lies inside a convex collider (meshes have no inside).
    static bool contains(const Collider& c, const btVector3& point) {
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
        default:
            return false;
        }
    }

    // -- Building the Bullet side of one object --
    void detach(SceneObject& o) {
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

    // Teardown without touching the object: drops the Bullet side of one collider or body.
    void forget(Body& b) {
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
    void forget(Collider& c) {
        Collider::State& s = *c.state_;
        dropRays(c);
        if (s.object) dynamics.removeCollisionObject(s.object.get());
        s.object.reset();
        if (s.body && s.childIndex >= 0 && s.body->state_) forget(*s.body);
    }

    void dropRays(Collider& c) {
        if (!c.state_->rays) return;
        std::erase(rayMeshes, &c);
        c.state_->rays = nullptr;
    }

    // Rays at a mesh collider go to its own tree unless a zero scale flattens it.
    void takeRays(Collider& c) {
        auto* mesh = dynamic_cast<MeshCollider*>(&c);
        if (!mesh || !mesh->rayTree()) return;
        const btVector3 scaling = c.state_->shape->getLocalScaling();
        for (int i = 0; i < 3; ++i)
            if (!(std::abs(scaling[i]) > 1e-6f)) return;
        c.state_->rays = mesh->rayTree();
        rayMeshes.push_back(&c);
    }

    static bool joinsBody(const Collider& c) {
        return !c.isTrigger && !dynamic_cast<const MeshCollider*>(&c) &&
               !dynamic_cast<const CharacterMover*>(&c);
    }

    void rebuild(SceneObject& o) {
        detach(o);
        Body* body = nullptr;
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
            s.key = c->shapeKey();
            s.scale = scale;
            s.stamp = stamp;
            s.layer = o.layer();
            s.trigger = c->isTrigger;
            if (s.body) continue;  // joined the body above
            s.body = body;
            s.shape = c->makeShape(scale);
            if (!s.shape) continue;
            s.shape->setUserPointer(c);
            s.object = std::make_unique<btCollisionObject>();
            s.object->setCollisionShape(s.shape.get());
            s.object->setUserPointer(c);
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

    static btTransform ownPose(const Collider& c) {
        const Transform& t = c.transform();
        if (dynamic_cast<const CharacterMover*>(&c))  // always upright
            return btTransform(btQuaternion::getIdentity(),
                               toBt(t.position() + t.rotation() * c.center));
        const Vec3 offset = scale(t.lossyScale(), c.center);
        return poseOf(t) * btTransform(btQuaternion::getIdentity(), toBt(offset));
    }

    void buildBody(Body& b, Vec3 scale, std::uint64_t stamp) {
        Body::State& s = *b.state_;
        SceneObject& o = b.object();
        s.compound = std::make_unique<btCompoundShape>();
        s.compound->setUserPointer(nullptr);
        for (const auto& comp : o.components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->state_ || !joinsBody(*c)) continue;
            Collider::State& cs = *c->state_;
            cs.shape = c->makeShape(scale);
            if (!cs.shape) continue;
            cs.shape->setUserPointer(c);
            cs.body = &b;
            cs.childIndex = int(s.children.size());
            s.compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), toBt(samerti::scale(scale, c->center))),
                cs.shape.get());
            s.children.push_back(c);
        }
        s.kinematic = b.isKinematic;
        s.mass = b.mass > 0 ? b.mass : 1.0f;
        s.gravity = b.useGravity;
        s.layer = o.layer();
        s.stamp = stamp;
        const btScalar mass = s.kinematic ? 0 : s.mass;
        btVector3 inertia(0, 0, 0);
        if (!s.kinematic) {
            if (s.children.empty()) inertia = btVector3(1, 1, 1) * (s.mass * 0.1f);
            else s.compound->calculateLocalInertia(mass, inertia);
        }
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
        if (!s.gravity) s.rigid->setFlags(s.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        dynamics.addRigidBody(s.rigid.get());
        if (!s.gravity) s.rigid->setGravity(btVector3(0, 0, 0));
        applyTuning(b);
    }

    static void applyTuning(Body& b) {
        btRigidBody& r = *b.state_->rigid;
        r.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
        r.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    }

    // -- Taking in what game code changed --
    void sync() {
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider& c = *colliders[i];
            Collider::State& s = *c.state_;
            const Transform& t = c.transform();
            const std::uint64_t stamp = stampOf(t);
            const bool moved = stamp != s.stamp;
            if (s.layer != c.object().layer() || s.trigger != c.isTrigger ||
                !(s.key == c.shapeKey()) || (moved && t.lossyScale() != s.scale)) {
                rebuild(c.object());
                continue;
            }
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
                s.rigid->activate(true);
                dynamics.updateSingleAabb(s.rigid.get());
                s.stamp = stamp;
            }
        }
    }

    // Dynamic bodies write where the simulation took them back to their Transforms.
    void writeBack() {
        for (Body* b : bodies) {
            Body::State& s = *b->state_;
            if (!s.rigid || s.kinematic || !s.rigid->isActive()) continue;
            const btTransform& pose = s.rigid->getWorldTransform();
            b->transform().setPositionAndRotation(fromBt(pose.getOrigin()),
                                                  normalized(fromBt(pose.getRotation())));
            s.stamp = stampOf(b->transform());
        }
    }

    // -- Triggers --
    struct CandidateCollector : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    struct OverlapCollector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::vector<Collider*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int, const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
            if (Collider* c = resolve(other))
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    };

    static bool moves(const Collider& c) {
        return c.state_->body != nullptr || dynamic_cast<const CharacterMover*>(&c) != nullptr;
    }

    std::vector<Contact> findContacts() {
        std::vector<Contact> found;
        for (Collider* t : colliders) {
            Collider::State& ts = *t->state_;
            if (!t->isTrigger || !ts.object) continue;
            btVector3 lo, hi;
            ts.object->getCollisionShape()->getAabb(ts.object->getWorldTransform(), lo, hi);
            CandidateCollector candidates;
            broadphase.aabbTest(lo, hi, candidates);
            for (const btCollisionObject* o : candidates.found) {
                if (o == ts.object.get() || objectOf(o) == &t->object()) continue;
                if (!touch(ts.layer, layerOf(o))) continue;
                // Neither side moves: level geometry inside a volume is never tested.
                if (!moves(*t) && !bodyOf(o) && !(colliderOf(o) && moves(*colliderOf(o))))
                    continue;
                OverlapCollector overlaps;
                overlaps.self = ts.object.get();
                dynamics.contactPairTest(ts.object.get(), const_cast<btCollisionObject*>(o),
                                         overlaps);
                for (Collider* other : overlaps.found) {
                    if (!moves(*t) && !moves(*other)) continue;
                    // Two triggers meet once, from the side registered first.
                    if (other->isTrigger && other->state_->id < ts.id) continue;
                    found.push_back({t, other, ts.id, other->state_->id, t, other});
                }
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    enum class Hook { Enter, Stay, Exit };

    // Runs `hook` on the active, enabled components of `self`'s object, about `other`.
    static void notify(Collider& self, Collider& other, Hook hook) {
        SceneObject& o = self.object();
        if (o.isDestroying() || !o.activeInHierarchy()) return;
        Ref<SceneObject> alive(&o);
        Ref<Collider> otherAlive(&other);
        for (size_t i = 0; alive && otherAlive && i < o.components().size(); ++i) {
            Component& comp = *o.components()[i];
            if (!comp.isActiveAndEnabled()) continue;
            switch (hook) {
            case Hook::Enter: comp.onTriggerEnter(other); break;
            case Hook::Stay: comp.onTriggerStay(other); break;
            case Hook::Exit: comp.onTriggerExit(other); break;
            }
        }
    }

    static void report(const Contact& c, Hook hook) {
        if (!c.triggerRef || !c.otherRef) return;
        notify(*c.trigger, *c.other, hook);
        if (!c.triggerRef || !c.otherRef) return;
        notify(*c.other, *c.trigger, hook);
    }

    void reportTriggers() {
        std::vector<Contact> now = findContacts();
        std::vector<Contact> before = std::move(contacts);
        contacts = now;
        std::vector<Contact> exits, enters, stays;
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                            std::back_inserter(exits));
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(enters));
        std::set_intersection(now.begin(), now.end(), before.begin(), before.end(),
                              std::back_inserter(stays));
        for (const Contact& c : exits) report(c, Hook::Exit);
        for (const Contact& c : enters) report(c, Hook::Enter);
        for (const Contact& c : stays) report(c, Hook::Stay);
    }

    // Ends every contact of `c` at once (it is leaving the world).
    void endContacts(Collider& c, bool tell) {
        std::vector<Contact> ended;
        std::erase_if(contacts, [&](const Contact& k) {
            if (k.trigger != &c && k.other != &c) return false;
            ended.push_back(k);
            return true;
        });
        if (tell)
            for (const Contact& k : ended) report(k, Hook::Exit);
    }

    // -- Queries --
    struct QueryFilter {
        LayerMask mask = LayerMask::all();
        bool triggers = true;
        const Impl* impl = nullptr;
        const CharacterMover* mover = nullptr;  // sweeping a mover: its own rules apply

        bool accepts(const btCollisionObject* o) const {
            if (isTriggerObject(o) && !triggers) return false;
            if (!mask.contains(layerOf(o))) return false;
            if (mover) {
                if (o == mover->state_->object.get()) return false;
                SceneObject* owner = objectOf(o);
                if (!owner || owner->transform().isChildOf(mover->transform())) return false;
                if (!impl->touch(mover->state_->layer, layerOf(o))) return false;
            }
            return true;
        }
    };

    struct RayCollector : btCollisionWorld::RayResultCallback {
        QueryFilter filter;
        btVector3 origin;        // what contains it is passed through
        btVector3 from, to;      // from the origin to as far as the ray needs to look
        float span = 0;          // metres from `from` to `to`
        bool all = false;
        std::vector<std::pair<float, RayHit>>& hits;  // distance, hit

        explicit RayCollector(std::vector<std::pair<float, RayHit>>& into) : hits(into) {
            hits.clear();
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (Collider* c = colliderOf(o); c && c->state_->rays) return false;  // done before
            if (!filter.accepts(o)) return false;
            // Walls are boxes: a slab test is several times cheaper than Bullet's general
            // convex ray test, so boxes are answered here and Bullet skips them.
            if (Collider* c = colliderOf(o);
                c && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                const_cast<RayCollector*>(this)->hitBox(*c, *o);
                return false;
            }
            return true;
        }

        void hitBox(Collider& c, const btCollisionObject& o) {
            if (contains(c, origin)) return;
            const btTransform& pose = o.getWorldTransform();
            const btVector3 a = pose.invXform(from), b = pose.invXform(to);
            const btVector3 h =
                static_cast<const btBoxShape*>(o.getCollisionShape())->getHalfExtentsWithMargin();
            const btVector3 d = b - a;
            btScalar enter = 0, leave = 1;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-9f) {
                    if (a[i] < -h[i] || a[i] > h[i]) return;
                    continue;
                }
                btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                }
                leave = std::min(leave, t1);
                if (enter > leave) return;
            }
            if (axis < 0 || enter > m_closestHitFraction) return;
            btVector3 local(0, 0, 0);
            local[axis] = d[axis] > 0 ? -1 : 1;
            btCollisionWorld::LocalRayResult r(&o, nullptr, pose.getBasis() * local, enter);
            addSingleResult(r, true);
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = resolve(r.m_collisionObject, bodyOf(r.m_collisionObject) ? child : -1);
            if (!c || contains(*c, origin)) return m_closestHitFraction;
            btVector3 n = inWorld ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
            if (n.dot(to - from) > 0) n = -n;
            const float distance = float(r.m_hitFraction) * span;
            RayHit hit{c, &c->object(), fromBt(from.lerp(to, r.m_hitFraction)),
                       normalized(fromBt(n)), distance};
            auto same = std::find_if(hits.begin(), hits.end(),
                                     [&](const auto& h) { return h.second.collider == c; });
            if (same == hits.end()) hits.push_back({distance, hit});
            else if (distance < same->first) *same = {distance, hit};
            m_collisionObject = r.m_collisionObject;
            if (all) return m_closestHitFraction;
            m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
            return m_closestHitFraction;
        }
    };

    struct OpenNode {
        const btDbvtNode* node;
        float near;  // where the ray enters its box, as a fraction of the ray
    };
    // The walk's open nodes, kept between queries (which run one at a time) to save allocating.
    mutable std::vector<OpenNode> rayStack;

    // Hands the collector every object whose box the ray from cb.from to cb.to crosses, nearer
    // boxes first: a nearest-hit ray leaves alone whatever lies past the nearest hit so far
    // (Bullet's own walk goes to the end of the ray, in no order).
    void walkRay(RayCollector& cb) const {
        const btVector3 d = cb.to - cb.from;
        float o[3], inverse[3];
        bool negative[3];
        for (int i = 0; i < 3; ++i) {
            o[i] = float(cb.from[i]);
            // Finite even with (next to) nothing along an axis, so no 0 * infinity below.
            inverse[i] = 1 / (std::abs(d[i]) >= 1e-30f ? float(d[i]) : 1e-30f);
            negative[i] = inverse[i] < 0;
        }
        // Where the ray enters a box, as a fraction of it; negative when it misses the box or
        // enters past what the collector still wants. The far side is stretched a little so
        // rounding never drops a box the ray grazes.
        const auto enters = [&](const btDbvtVolume& box) {
            const btVector3& lo = box.Mins();
            const btVector3& hi = box.Maxs();
            float near = 0, far = 1;
            for (int i = 0; i < 3; ++i) {
                const float a = (float(negative[i] ? hi[i] : lo[i]) - o[i]) * inverse[i];
                const float b = (float(negative[i] ? lo[i] : hi[i]) - o[i]) * inverse[i];
                near = a > near ? a : near;
                far = b < far ? b : far;
            }
            const float wanted = cb.all ? 1.0f : float(cb.m_closestHitFraction);
            return near <= std::min(far * 1.0000004f, wanted) ? near : -1.0f;
        };
        const btTransform from(btMatrix3x3::getIdentity(), cb.from);
        const btTransform to(btMatrix3x3::getIdentity(), cb.to);
        for (const btDbvt& set : broadphase.m_sets) {
            if (!set.m_root || enters(set.m_root->volume) < 0) continue;
            rayStack.clear();
            rayStack.push_back({set.m_root, 0});
            while (!rayStack.empty()) {
                const OpenNode open = rayStack.back();
                rayStack.pop_back();
                if (!cb.all && open.near > cb.m_closestHitFraction) continue;
                const btDbvtNode* node = open.node;
                if (node->isleaf()) {
                    auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
                    if (!cb.needsCollision(proxy)) continue;  // boxes are answered in there
                    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                    btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(),
                                                    o->getWorldTransform(), cb);
                    continue;
                }
                const float a = enters(node->childs[0]->volume);
                const float b = enters(node->childs[1]->volume);
                // The nearer child is taken next, so it goes on the stack last.
                const bool firstNearer = a <= b;
                const float nearT = firstNearer ? a : b, farT = firstNearer ? b : a;
                const btDbvtNode* nearNode = node->childs[firstNearer ? 0 : 1];
                const btDbvtNode* farNode = node->childs[firstNearer ? 1 : 0];
                if (farT >= 0) rayStack.push_back({farNode, farT});
                if (nearT >= 0) rayStack.push_back({nearNode, nearT});
            }
        }
    }

    // The nearest hit of a ray (`dir` unit length) on a mesh collider's own tree, at most
    // `reach` metres away.
    static std::optional<RayHit> castMesh(Collider& c, Vec3 origin, Vec3 dir, float reach) {
        const Collider::State& s = *c.state_;
        const btTransform& pose = s.object->getWorldTransform();
        const btVector3 scaling = s.shape->getLocalScaling();
        const btVector3 inverse(1 / scaling.x(), 1 / scaling.y(), 1 / scaling.z());
        // Into the unscaled mesh's space; `along` stays in metres since dir is unit length.
        const btVector3 o = pose.invXform(toBt(origin)) * inverse;
        const btVector3 d = (pose.getBasis().transpose() * toBt(dir)) * inverse;
        const std::optional<TriangleTreeHit> hit = s.rays->nearest(fromBt(o), fromBt(d), reach);
        if (!hit) return std::nullopt;
        Vec3 n = fromBt(pose.getBasis() * (toBt(hit->normal) * inverse));
        if (dot(n, dir) > 0) n = -n;
        return RayHit{&c, &c.object(), origin + dir * hit->along, normalized(n), hit->along};
    }

    // What a ray meets, one hit per collider, nearest first; a nearest-hit ray (`all` false) may
    // leave out anything past the first. Valid until the next ray.
    const std::vector<std::pair<float, RayHit>>& ray(Vec3 origin, Vec3 direction,
                                                     float maxDistance, LayerMask mask,
                                                     QueryTriggers triggers, bool all) const {
        RayCollector cb(rayHits);
        const Vec3 dir = normalized(direction);
        if (dir == Vec3{} || !(maxDistance > 0)) return rayHits;
        const float reach = std::isfinite(maxDistance) ? maxDistance : 1.0e5f;
        cb.filter = {mask, triggers == QueryTriggers::Hit, this, nullptr};
        cb.origin = toBt(origin);
        cb.all = all;
        cb.m_flags = 0;
        // Mesh colliders first: for a nearest-hit ray, the nearest mesh hit (the level, nearly
        // always) is as far as Bullet needs to look.
        float limit = reach;
        for (Collider* c : rayMeshes) {
            if (!cb.filter.accepts(c->state_->object.get())) continue;
            if (std::optional<RayHit> hit = castMesh(*c, origin, dir, limit)) {
                cb.hits.push_back({hit->distance, *hit});
                if (!all) limit = hit->distance;
            }
        }
        cb.span = limit;
        cb.from = toBt(origin);
        cb.to = toBt(origin + dir * limit);
        cb.m_closestHitFraction = 1;
        walkRay(cb);
        std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : a.second.collider->state_->id < b.second.collider->state_->id;
        });
        return rayHits;
    }
    // The hits of the last ray, kept between queries (one runs at a time) to save allocating.
    mutable std::vector<std::pair<float, RayHit>> rayHits;

    struct OverlapQuery : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* self = nullptr;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int, const btCollisionObjectWrapper* w1, int, int) override {
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
            if (Collider* c = resolve(other))
                if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    };

    std::vector<Collider*> overlap(const btCollisionShape& shape, const btTransform& pose,
                                   const QueryFilter& filter) const {
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
        probe.setWorldTransform(pose);
        OverlapQuery cb;
        cb.filter = filter;
        cb.self = &probe;
        const_cast<btDiscreteDynamicsWorld&>(dynamics).contactTest(&probe, cb);
        std::sort(cb.found.begin(), cb.found.end(),
                  [](Collider* a, Collider* b) { return a->state_->id < b->state_->id; });
        return cb.found;
    }

    struct SweepCollector : btCollisionWorld::ConvexResultCallback {
        QueryFilter filter;
        btVector3 direction;
        const std::vector<Collider*>* skip = nullptr;  // overlapping at the start
        bool facingOnly = false;  // movers: ignore surfaces they slide along or leave
        Collider* collider = nullptr;
        btVector3 point, normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = resolve(r.m_hitCollisionObject,
                                  bodyOf(r.m_hitCollisionObject) ? child : -1);
            if (!c) return m_closestHitFraction;
            if (skip && std::find(skip->begin(), skip->end(), c) != skip->end())
                return m_closestHitFraction;
            btVector3 n = inWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
            if (n.length2() < 1e-12f) return m_closestHitFraction;
            n.normalize();
            if (facingOnly && n.dot(direction) > -1e-3f) return m_closestHitFraction;
            if (!facingOnly && n.dot(direction) > 0) n = -n;
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            collider = c;
            point = r.m_hitPointLocal;
            normal = n;
            return r.m_hitFraction;
        }
    };

    // -- Character movers --
    struct Sweep {
        float distance = 0;  // how far the capsule may go, skin kept
        bool hit = false;
        Vec3 normal;
        Vec3 point;          // where it touched
    };

    Sweep sweepMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist) const {
        Sweep out;
        out.distance = dist;
        if (dist <= 1e-6f) return out;
        const auto* shape = static_cast<const btConvexShape*>(m.state_->shape.get());
        SweepCollector cb;
        cb.filter = {LayerMask::all(), false, this, &m};
        cb.direction = toBt(dir);
        cb.facingOnly = true;
        const btTransform a(btQuaternion::getIdentity(), toBt(from));
        const btTransform b(btQuaternion::getIdentity(), toBt(from + dir * (dist + kSkin)));
        dynamics.convexSweepTest(shape, a, b, cb);
        if (cb.hasHit()) {
            out.hit = true;
            out.distance = std::clamp(cb.m_closestHitFraction * (dist + kSkin) - kSkin, 0.0f, dist);
            out.normal = fromBt(cb.normal);
            out.point = fromBt(cb.point);
        }
        return out;
    }

    // Slides `motion` along what it meets; `flattenWalls` keeps walls from lifting or pressing
    // down a sideways move. `blocked` tells whether anything was met.
    Vec3 slide(const CharacterMover& m, Vec3 pos, Vec3 motion, float cosSlope, bool flattenWalls,
               bool* blocked = nullptr) const {
        Vec3 previous;
        if (blocked) *blocked = false;
        for (int i = 0; i < 4; ++i) {
            const float len = length(motion);
            if (len < 1e-5f) break;
            const Vec3 dir = motion / len;
            const Sweep s = sweepMover(m, pos, dir, len);
            pos += dir * s.distance;
            if (!s.hit) break;
            if (blocked) *blocked = true;
            Vec3 n = s.normal;
            if (flattenWalls && n.y < cosSlope) {
                n.y = 0;
                n = normalized(n);
                if (n == Vec3{}) break;
            }
            motion = dir * (len - s.distance);
            motion -= n * dot(motion, n);
            if (i > 0 && dot(motion, previous) < 0) break;  // wedged in a corner
            previous = n;
        }
        return pos;
    }

    struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* self = nullptr;
        Vec3 push;
        float deepest = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject)) &&
                   !isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int, const btCollisionObjectWrapper* w1, int, int) override {
            const float depth = -float(cp.getDistance());
            if (depth <= 1e-4f) return 0;
            Vec3 n = fromBt(cp.m_normalWorldOnB);
            if (w0->getCollisionObject() != self) n = -n;
            if (n.y < -0.1f) return 0;  // never pushed down through the floor
            // Push out of the deepest contact along each direction only once.
            const float along = dot(push, n);
            if (along < depth) push += n * (depth - along);
            deepest = std::max(deepest, depth);
            return 0;
        }
    };

    Vec3 depenetrate(const CharacterMover& m, Vec3 pos) {
        btCollisionObject& self = *m.state_->object;
        for (int i = 0; i < 4; ++i) {
            self.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
            PenetrationCollector cb;
            cb.filter = {LayerMask::all(), false, this, &m};
            cb.self = &self;
            dynamics.contactTest(&self, cb);
            if (cb.deepest <= 0) break;
            const float len = length(cb.push);
            pos += len > 0.5f ? cb.push * (0.5f / len) : cb.push;
        }
        return pos;
    }

    // A capsule landing on the rim of a step touches it with its round bottom, at a slant that
    // reads as steep; what counts is the surface just inside the rim.
    bool onStepEdge(const CharacterMover& m, Vec3 centre, const Sweep& down, float cosSlope) const {
        if (down.normal.y <= 0.05f) return false;
        const Vec3 inward = normalized(Vec3{down.point.x - centre.x, 0, down.point.z - centre.z});
        if (inward == Vec3{}) return false;
        LayerMask touching;
        for (int layer = 0; layer < 32; ++layer)
            if (touch(m.state_->layer, layer)) touching = touching | LayerMask::of(layer);
        const auto& below = ray(down.point + inward * 0.02f + Vec3{0, 0.05f, 0}, Vec3::down(),
                                0.1f, touching, QueryTriggers::Ignore, false);
        return !below.empty() && below.front().second.normal.y >= cosSlope;
    }

    void moveMover(CharacterMover& m, Vec3 delta) {
        Collider::State& s = *m.state_;
        if (s.layer != m.object().layer() || !(s.key == m.shapeKey())) rebuild(m.object());
        if (!s.object) return;
        Transform& t = m.transform();
        const Vec3 offset = t.rotation() * m.center;
        const float cosSlope = std::cos(std::clamp(m.slopeLimit, 0.0f, 89.9f) * kDeg2Rad);
        Vec3 pos = depenetrate(m, t.position() + offset);
        const Vec3 start = pos;
        const Vec3 sideways{delta.x, 0, delta.z};
        const bool goesSideways = lengthSquared(sideways) > 1e-12f;

        // Up: any rise asked for, and the step height when walking from the ground.
        const float rise = std::max(delta.y, 0.0f);
        const float lift = m.grounded_ && goesSideways ? std::max(m.stepOffset, 0.0f) : 0.0f;
        float lifted = 0;
        if (rise + lift > 0) {
            const Sweep up = sweepMover(m, pos, Vec3::up(), rise + lift);
            pos.y += up.distance;
            lifted = std::max(0.0f, up.distance - rise);
        }
        // Sideways, sliding along walls. The step height only helps when it gets farther: under
        // a low beam the lifted capsule would be stopped where the unlifted one passes.
        if (goesSideways) {
            bool blocked = false;
            const Vec3 raised = pos;
            pos = slide(m, raised, sideways, cosSlope, true, &blocked);
            if (blocked && lifted > 0) {
                const Vec3 low = slide(m, raised - Vec3{0, lifted, 0}, sideways, cosSlope, true);
                const auto progress = [&](Vec3 p) {
                    return lengthSquared(Vec3{p.x - raised.x, 0, p.z - raised.z});
                };
                if (progress(low) > progress(pos) + 1e-8f) {
                    pos = low;
                    lifted = 0;
                }
            }
        }
        // Down: back down the step height, any fall asked for, and a probe for the ground.
        const float fall = lifted + std::max(-delta.y, 0.0f);
        bool grounded = false;
        const Sweep down = sweepMover(m, pos, Vec3::down(), fall + kGroundProbe);
        const float stepTop = start.y - m.height() * 0.5f + std::max(m.stepOffset, 0.0f);
        if (down.hit && (down.normal.y >= cosSlope ||
                         (down.point.y <= stepTop && onStepEdge(m, pos, down, cosSlope)))) {
            pos.y -= std::min(down.distance, fall);
            grounded = true;
        } else if (down.hit) {
            pos.y -= std::min(down.distance, fall);
            const float left = fall - std::min(down.distance, fall);
            if (left > 0) pos = slide(m, pos, Vec3::down() * left, cosSlope, false);
        } else {
            pos.y -= fall;
        }

        m.grounded_ = grounded;
        // Between frames (tools, tests) the step is the fixed one.
        const Time& time = world.time();
        const float dt = time.inPhysicsStep() || !world.inFrame() ? time.fixedDeltaTime()
                                                                  : time.deltaTime();
        m.velocity_ = dt > 0 ? (pos - start) / dt : Vec3{};
        t.setPosition(pos - offset);
        s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
        dynamics.updateSingleAabb(s.object.get());
        s.stamp = stampOf(t);
    }
};

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {
    world.assets().setLoader<TriangleMesh>(loadObjTriangles);
}

Physics::~Physics() {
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
    for (Body* b : impl_->bodies)
        if (b->state_->rigid && !b->state_->gravity) b->state_->rigid->setGravity(btVector3(0, 0, 0));
}

void Physics::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const auto set = [&](int x, int y) {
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

std::optional<RayHit> Physics::rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                       LayerMask mask, QueryTriggers triggers) const {
    const auto& hits = impl_->ray(origin, direction, maxDistance, mask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front().second;
}

std::vector<RayHit> Physics::rayCastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                        LayerMask mask, QueryTriggers triggers) const {
    std::vector<RayHit> out;
    for (const auto& [distance, hit] : impl_->ray(origin, direction, maxDistance, mask, triggers,
                                                  true))
        out.push_back(hit);
    return out;
}

std::optional<RayHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                          float maxDistance, LayerMask mask,
                                          QueryTriggers triggers) const {
    const Vec3 dir = normalized(direction);
    if (dir == Vec3{} || !(radius > 0) || !(maxDistance > 0)) return std::nullopt;
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1.0e5f;
    btSphereShape sphere(radius);
    Impl::QueryFilter filter{mask, triggers == QueryTriggers::Hit, impl_.get(), nullptr};
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * reach));
    const std::vector<Collider*> atStart = impl_->overlap(sphere, from, filter);
    Impl::SweepCollector cb;
    cb.filter = filter;
    cb.direction = toBt(dir);
    cb.skip = &atStart;
    impl_->dynamics.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return std::nullopt;
    return RayHit{cb.collider, &cb.collider->object(), fromBt(cb.point), fromBt(cb.normal),
                  float(cb.m_closestHitFraction) * reach};
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, LayerMask mask,
                                              QueryTriggers triggers) const {
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    return impl_->overlap(sphere, btTransform(btQuaternion::getIdentity(), toBt(centre)),
                          {mask, triggers == QueryTriggers::Hit, impl_.get(), nullptr});
}

void Physics::syncTransforms() { impl_->sync(); }

namespace {

struct TriangleSink : btTriangleCallback {
    std::vector<Vec3>* vertices;
    std::vector<int>* indices;
    btTransform pose;
    void processTriangle(btVector3* corners, int, int) override {
        for (int i = 0; i < 3; ++i) {
            indices->push_back(int(vertices->size()));
            vertices->push_back(fromBt(pose * corners[i]));
        }
    }
};

}  // namespace

void Physics::collectStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                    std::uint32_t layerMask) const {
    // Colliders added or changed since the last step (a scene that has just loaded) get their
    // shapes first, so nothing of the level is missed.
    impl_->sync();
    const LayerMask mask{layerMask};
    for (Collider* c : impl_->colliders) {
        const Collider::State& s = *c->state_;
        if (c->isTrigger || !s.shape || !mask.contains(s.layer)) continue;
        if (dynamic_cast<CharacterMover*>(c)) continue;
        if (s.body && s.body->state_->rigid && !s.body->state_->kinematic && s.childIndex >= 0)
            continue;
        const btTransform pose = Impl::shapePose(*c);
        if (s.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 h = static_cast<btBoxShape*>(s.shape.get())->getHalfExtentsWithMargin();
            const int base = int(vertices.size());
            for (int i = 0; i < 8; ++i)
                vertices.push_back(fromBt(pose * btVector3(i & 1 ? h.x() : -h.x(),
                                                           i & 2 ? h.y() : -h.y(),
                                                           i & 4 ? h.z() : -h.z())));
            // Two triangles per face, each turning outward.
            static constexpr int kFaces[12][3] = {
                {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}, {0, 4, 5}, {0, 5, 1},
                {2, 3, 7}, {2, 7, 6}, {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}};
            for (const auto& f : kFaces)
                for (int k : f) indices.push_back(base + k);
        } else if (s.shape->isConcave()) {
            TriangleSink sink;
            sink.vertices = &vertices;
            sink.indices = &indices;
            sink.pose = pose;
            const btVector3 big(1e30f, 1e30f, 1e30f);
            static_cast<btConcaveShape*>(s.shape.get())->processAllTriangles(&sink, -big, big);
        }
    }
}

int Physics::colliderCount() const { return int(impl_->colliders.size()); }
int Physics::bodyCount() const { return int(impl_->bodies.size()); }

void Physics::beginFrame(float) { impl_->sync(); }

void Physics::physicsStep(float seconds) {
    impl_->sync();
    impl_->dynamics.stepSimulation(seconds, 0);
    impl_->writeBack();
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
