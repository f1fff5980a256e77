// Trigger contacts: after each step, every trigger asks the broadphase what its box overlaps and
// Bullet whether the shapes really touch; the sorted list of contacts is compared with the last
// step's to tell exits, enters and stays apart.

#include <algorithm>
#include <iterator>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

// Gathers what the broadphase box query hits and does nothing else, so the exact shape tests start
// only once the query is over.
struct Physics::Impl::CandidateCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Collects the colliders behind the touching points of one object pair. A pair can give many
// points, so each collider is kept once.
struct Physics::Impl::OverlapCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<Collider*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // A positive distance is a gap between the shapes; 0 or less counts as touching.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        if (Collider* c = resolve(other))
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// A collider moves if it has a rigid body or is itself a character mover, which counts even
// without a body.
bool Physics::Impl::moves(const Collider& c) {
    return c.state_->body != nullptr || dynamic_cast<const CharacterMover*>(&c) != nullptr;
}

std::vector<Physics::Impl::Contact> Physics::Impl::findContacts() {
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
            if (!moves(*t) && !bodyOf(o) && !(colliderOf(o) && moves(*colliderOf(o)))) continue;
            OverlapCollector overlaps;
            overlaps.self = ts.object.get();
            dynamics.contactPairTest(ts.object.get(), const_cast<btCollisionObject*>(o), overlaps);
            for (Collider* other : overlaps.found) {
                // The check above judged the whole collision object; this one judges the single
                // collider the points resolved to.
                if (!moves(*t) && !moves(*other)) continue;
                // Two triggers meet once, from the side registered first.
                if (other->isTrigger && other->state_->id < ts.id) continue;
                found.push_back({t, other, ts.id, other->state_->id, t, other});
            }
        }
    }
    // reportTriggers runs set algorithms over this list, and they need it sorted by the same
    // operator<.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Runs `hook` on the active, enabled components of `self`'s object, about `other`.
void Physics::Impl::notify(Collider& self, Collider& other, Hook hook) {
    SceneObject& o = self.object();
    if (o.isDestroying() || !o.activeInHierarchy()) return;
    // Hooks can destroy either side, so both Refs are tested again before each component; going by
    // index with a fresh size lets a hook add components without breaking the loop.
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

// Tells the trigger's object first, then the other's. The Refs are tested again in between because
// the first round of hooks may have destroyed either collider, and the plain pointers must not be
// followed then.
void Physics::Impl::report(const Contact& c, Hook hook) {
    if (!c.triggerRef || !c.otherRef) return;
    notify(*c.trigger, *c.other, hook);
    if (!c.triggerRef || !c.otherRef) return;
    notify(*c.other, *c.trigger, hook);
}

// With {A, B} before and {B, C} now, A exits, C enters and B stays. `contacts` is replaced before
// the hooks run, so a hook that reaches endContacts edits the new list while the loops walk local
// ones.
void Physics::Impl::reportTriggers() {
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

// Takes the pairs with `c` on either side out of the list before reporting them, so no hook runs
// while it is being edited. The next step then sends no second exit, and a pair still touching
// counts as a fresh enter.
void Physics::Impl::endContacts(Collider& c, bool tell) {
    std::vector<Contact> ended;
    std::erase_if(contacts, [&](const Contact& k) {
        if (k.trigger != &c && k.other != &c) return false;
        ended.push_back(k);
        return true;
    });
    if (tell)
        for (const Contact& k : ended) report(k, Hook::Exit);
}

}  // namespace samerti
