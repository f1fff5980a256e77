// Queries: rays walk the broadphase tree themselves, nearest box first, with mesh colliders
// answered by their own triangle trees and boxes by a slab test; sphere casts and overlaps go
// through Bullet with our filter.

#include <algorithm>
#include <cmath>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/TriangleTree.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

// The cheap tests come first. Plain queries look only at the trigger setting and the layer mask;
// the collision matrix counts only when a mover is being swept, and `impl` must be set in that
// case.
bool Physics::Impl::QueryFilter::accepts(const btCollisionObject* o) const {
    if (isTriggerObject(o) && !triggers) return false;
    if (!mask.contains(layerOf(o))) return false;
    if (mover) {
        // A mover must not be stopped by its own shape or by anything carried below it in the
        // Transform tree.
        if (o == mover->state_->object.get()) return false;
        SceneObject* owner = objectOf(o);
        if (!owner || owner->transform().isChildOf(mover->transform())) return false;
        if (!impl->touch(mover->state_->layer, layerOf(o))) return false;
    }
    return true;
}

// Gathers one hit per collider from three sources: mesh hits that ray() puts in beforehand, boxes
// tested inside needsCollision, and everything else through Bullet's narrow test. Fractions run
// from `from` to `to`, and `span` turns them into metres, so the three must be set together.
// m_closestHitFraction shrinks only for a nearest-hit ray; with `all` it stays at 1 and nothing is
// cut off.
struct Physics::Impl::RayCollector : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 origin;    // what contains it is passed through
    btVector3 from, to;  // from the origin to as far as the ray needs to look
    float span = 0;      // metres from `from` to `to`
    bool all = false;
    std::vector<std::pair<float, RayHit>>& hits;  // distance, hit

    explicit RayCollector(std::vector<std::pair<float, RayHit>>& into) : hits(into) {
        // The buffer outlives the collector, so the last ray's hits must go before any early
        // return in ray().
        hits.clear();
    }

    // Has a side effect despite its name: a false answer can mean that the object was already
    // tested and its hit recorded, so call it once per object and ray.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (Collider* c = colliderOf(o); c && c->state_->rays) return false;  // done before
        if (!filter.accepts(o)) return false;
        // Walls are boxes: a slab test is several times cheaper than Bullet's general
        // convex ray test, so boxes are answered here and Bullet skips them.
        if (Collider* c = colliderOf(o);
            c && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Only a box with a Bullet object of its own gets here; one inside a body's compound
            // takes Bullet's route. The method is const in Bullet's interface, hence the cast to
            // record a hit.
            const_cast<RayCollector*>(this)->hitBox(*c, *o);
            return false;
        }
        return true;
    }

    // Slab test in the box's own space: the ray is inside the box where its spans between the
    // three pairs of faces overlap. With half extent 1 and a local x running from -5 to 5, it
    // enters at (-1 + 5) / 10 = 0.4 and leaves at 0.6; over a span of 10 m the hit is 4 m away.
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
            // A ray parallel to these faces never crosses them, so it either misses outright or
            // puts no limit on the span. This also avoids dividing by nearly zero.
            if (std::abs(d[i]) < 1e-9f) {
                if (a[i] < -h[i] || a[i] > h[i]) return;
                continue;
            }
            btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            // The last face pair to be entered decides where the ray meets the box, and so which
            // face gives the normal.
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            leave = std::min(leave, t1);
            // Also drops boxes behind the start, whose `leave` is negative, and boxes past the
            // end, whose `enter` exceeds 1.
            if (enter > leave) return;
        }
        // No axis means that the ray crossed no face on its way in after the start, so there is no
        // surface to report.
        if (axis < 0 || enter > m_closestHitFraction) return;
        btVector3 local(0, 0, 0);
        // The face entered looks against the ray: moving towards +x, it is the -x face.
        local[axis] = d[axis] > 0 ? -1 : 1;
        btCollisionWorld::LocalRayResult r(&o, nullptr, pose.getBasis() * local, enter);
        // The normal was rotated into world space above, so it is passed as such and not rotated
        // twice.
        addSingleResult(r, true);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        // For a compound, Bullet puts the child's index in m_triangleIndex. For a collider with
        // its own object the number would be a real triangle, so the next line uses it only for
        // bodies.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = resolve(r.m_collisionObject, bodyOf(r.m_collisionObject) ? child : -1);
        // Returning the fraction unchanged turns the hit down and lets the search go on as if it
        // had not happened.
        if (!c || contains(*c, origin)) return m_closestHitFraction;
        btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(to - from) > 0) n = -n;
        const float distance = float(r.m_hitFraction) * span;
        RayHit hit{c, &c->object(), fromBt(from.lerp(to, r.m_hitFraction)), normalized(fromBt(n)),
                   distance};
        // Bullet may report the same collider more than once, for example for several triangles of
        // a mesh; only its nearest hit is kept.
        auto same = std::find_if(hits.begin(), hits.end(),
                                 [&](const auto& h) { return h.second.collider == c; });
        if (same == hits.end()) hits.push_back({distance, hit});
        else if (distance < same->first) *same = {distance, hit};
        m_collisionObject = r.m_collisionObject;
        // The fraction is left alone here, so colliders behind this one are still reported.
        if (all) return m_closestHitFraction;
        m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
        return m_closestHitFraction;
    }
};

// Hands the collector every object whose box the ray from cb.from to cb.to crosses, nearer
// boxes first: a nearest-hit ray leaves alone whatever lies past the nearest hit so far
// (Bullet's own walk goes to the end of the ray, in no order).
void Physics::Impl::walkRay(RayCollector& cb) const {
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
            // The sign of the direction picks the side met first, so no swap is needed. From 10
            // with a direction of -20 and a box from 0 to 2, the inverse is -0.05, a = (2 - 10) *
            // -0.05 = 0.4 and b = 0.5.
            const float a = (float(negative[i] ? hi[i] : lo[i]) - o[i]) * inverse[i];
            const float b = (float(negative[i] ? lo[i] : hi[i]) - o[i]) * inverse[i];
            near = a > near ? a : near;
            far = b < far ? b : far;
        }
        // Read afresh for every box, since hits found during the walk lower it.
        const float wanted = cb.all ? 1.0f : float(cb.m_closestHitFraction);
        return near <= std::min(far * 1.0000004f, wanted) ? near : -1.0f;
    };
    const btTransform from(btMatrix3x3::getIdentity(), cb.from);
    const btTransform to(btMatrix3x3::getIdentity(), cb.to);
    // Bullet's broadphase keeps two trees, one for moving and one for resting objects.
    // Nearer-first order holds within a tree, but the closest fraction carries over, so a hit in
    // the first trims the second.
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root || enters(set.m_root->volume) < 0) continue;
        rayStack.clear();
        rayStack.push_back({set.m_root, 0});
        while (!rayStack.empty()) {
            const OpenNode open = rayStack.back();
            rayStack.pop_back();
            // A hit found after this node was pushed may now lie in front of it.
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
            // A missed child has -1 and so sorts as the nearer one, but the sign checks below keep
            // it off the stack: with a = -1 and b = 0.3 only the second child is pushed.
            const float nearT = firstNearer ? a : b, farT = firstNearer ? b : a;
            const btDbvtNode* nearNode = node->childs[firstNearer ? 0 : 1];
            const btDbvtNode* farNode = node->childs[firstNearer ? 1 : 0];
            if (farT >= 0) rayStack.push_back({farNode, farT});
            if (nearT >= 0) rayStack.push_back({nearNode, nearT});
        }
    }
}

// Casts in the mesh's unscaled space, so the triangle tree need not be rebuilt when the collider
// moves or is scaled. Requires a collider with its own object and a ray tree.
std::optional<RayHit> Physics::Impl::castMesh(Collider& c, Vec3 origin, Vec3 dir, float reach) {
    const Collider::State& s = *c.state_;
    const btTransform& pose = s.object->getWorldTransform();
    const btVector3 scaling = s.shape->getLocalScaling();
    // No scale is zero here: flattening scales have no ray tree.
    const btVector3 inverse(1 / scaling.x(), 1 / scaling.y(), 1 / scaling.z());
    // Into the unscaled mesh's space; `along` stays in metres since dir is unit length.
    const btVector3 o = pose.invXform(toBt(origin)) * inverse;
    // The transposed basis undoes the rotation. The result must not be normalized: with scale 2, a
    // ray from x = 10 towards a face at mesh x = 1 starts at 5 and moves 0.5 per metre, giving (5
    // - 1) / 0.5 = 8 m, the true distance to world x = 2.
    const btVector3 d = (pose.getBasis().transpose() * toBt(dir)) * inverse;
    const std::optional<TriangleTreeHit> hit = s.rays->nearest(fromBt(o), fromBt(d), reach);
    if (!hit) return std::nullopt;
    // Normals take the inverse scale to stay perpendicular. With scale (2, 1, 1), the normal (1,
    // 1, 0) becomes (0.5, 1, 0), still square to the edge (1, -1, 0) stretched to (2, -1, 0).
    Vec3 n = fromBt(pose.getBasis() * (toBt(hit->normal) * inverse));
    if (dot(n, dir) > 0) n = -n;
    return RayHit{&c, &c.object(), origin + dir * hit->along, normalized(n), hit->along};
}

const std::vector<std::pair<float, RayHit>>& Physics::Impl::ray(Vec3 origin, Vec3 direction,
                                                                float maxDistance, LayerMask mask,
                                                                QueryTriggers triggers,
                                                                bool all) const {
    RayCollector cb(rayHits);
    const Vec3 dir = normalized(direction);
    // Written as a negated comparison so that NaN is refused as well. The list returned is empty,
    // as the collector has just cleared it.
    if (dir == Vec3{} || !(maxDistance > 0)) return rayHits;
    // The ray needs a finite end point, so an endless one stops at 100 km.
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
            // Later meshes must beat this one. Hits at 12 m and then 7 m leave a limit of 7, and
            // the tree walk then covers only those 7 m. With `all` the full reach is kept.
            if (!all) limit = hit->distance;
        }
    }
    // Must be the same length as from..to: with a span of 7, a hit at fraction 0.5 is 3.5 m away.
    cb.span = limit;
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * limit);
    cb.m_closestHitFraction = 1;
    walkRay(cb);
    // Mesh hits were added before the walk, so the list is not yet in order. Equal distances fall
    // back to registration order, which keeps results repeatable.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first
                                  : a.second.collider->state_->id < b.second.collider->state_->id;
    });
    return rayHits;
}

struct Physics::Impl::OverlapQuery : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may pass the probe on either side of the pair.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        // Each contact point is reported separately, so a collider may come up several times.
        if (Collider* c = resolve(other))
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

std::vector<Collider*> Physics::Impl::overlap(const btCollisionShape& shape,
                                              const btTransform& pose,
                                              const QueryFilter& filter) const {
    // A temporary object that is never added to the world; the collector knows it by address.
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

// Keeps the nearest acceptable hit of a sweep. Each rejected hit returns the current fraction, so
// it does not shorten the search for what lies behind it.
struct Physics::Impl::SweepCollector : btCollisionWorld::ConvexResultCallback {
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
        Collider* c = resolve(r.m_hitCollisionObject, bodyOf(r.m_hitCollisionObject) ? child : -1);
        if (!c) return m_closestHitFraction;
        if (skip && std::find(skip->begin(), skip->end(), c) != skip->end())
            return m_closestHitFraction;
        btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal of no length cannot be normalized or compared with the direction.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // A mover going along (1, 0, 0) over a floor with normal (0, 1, 0) has a dot product of 0,
        // so the floor does not stop it; a wall with normal (-1, 0, 0) gives -1 and does. The
        // small margin absorbs rounding.
        if (facingOnly && n.dot(direction) > -1e-3f) return m_closestHitFraction;
        if (!facingOnly && n.dot(direction) > 0) n = -n;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        // Bullet gives this point in world space in spite of its name, so it needs no transform.
        point = r.m_hitPointLocal;
        normal = n;
        return r.m_hitFraction;
    }
};

Physics::Impl::SweepHit Physics::Impl::sweep(const btConvexShape& shape, const btTransform& from,
                                             const btTransform& to, Vec3 direction,
                                             const QueryFilter& filter,
                                             const std::vector<Collider*>* skip,
                                             bool facingOnly) const {
    SweepCollector cb;
    cb.filter = filter;
    cb.direction = toBt(direction);
    cb.skip = skip;
    cb.facingOnly = facingOnly;
    dynamics.convexSweepTest(&shape, from, to, cb);
    // With nothing met the collider is null and the fraction 1; point and normal then hold nothing
    // meaningful.
    return {cb.collider, float(cb.m_closestHitFraction), fromBt(cb.point), fromBt(cb.normal)};
}

std::optional<RayHit> Physics::rayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                       LayerMask mask, QueryTriggers triggers) const {
    const auto& hits = impl_->ray(origin, direction, maxDistance, mask, triggers, false);
    if (hits.empty()) return std::nullopt;
    // Copied out, because the list is reused by the next ray.
    return hits.front().second;
}

std::vector<RayHit> Physics::rayCastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                        LayerMask mask, QueryTriggers triggers) const {
    std::vector<RayHit> out;
    for (const auto& [distance, hit] :
         impl_->ray(origin, direction, maxDistance, mask, triggers, true))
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
    // What the sphere already overlaps is collected with the same filter and passed through;
    // otherwise a sphere resting on the floor would stop at once, whatever its direction.
    const std::vector<Collider*> atStart = impl_->overlap(sphere, from, filter);
    const Impl::SweepHit hit = impl_->sweep(sphere, from, to, dir, filter, &atStart, false);
    if (!hit.collider) return std::nullopt;
    // The fraction is of `reach`, not of maxDistance, which may be infinite: 0.25 of 8 m is 2 m.
    return RayHit{hit.collider, &hit.collider->object(), hit.point, hit.normal,
                  hit.fraction * reach};
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, LayerMask mask,
                                              QueryTriggers triggers) const {
    // Zero, negative and NaN radii all find nothing.
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    return impl_->overlap(sphere, btTransform(btQuaternion::getIdentity(), toBt(centre)),
                          {mask, triggers == QueryTriggers::Hit, impl_.get(), nullptr});
}

}  // namespace samerti
