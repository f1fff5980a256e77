#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

constexpr float kSkin = 0.01f;         // movers stop this far short of what they touch
constexpr float kGroundProbe = 0.02f;  // movers count as grounded this close above the ground

}  // namespace

void CharacterMover::move(Vec3 delta) {
    if (physics_) physics_->move(*this, delta);
}

void CharacterMover::setHeight(float height) { height_ = std::max(height, 0.0f); }

void CharacterMover::setRadius(float radius) { radius_ = std::max(radius, 1e-3f); }

ColliderShape CharacterMover::shape() const {
    return {center, UprightCapsuleShape{radius_, height_}};
}

void CharacterMover::reflect(TypeBuilder<CharacterMover>& t) {
    t.field("center", &CharacterMover::center)
        .field("height", &CharacterMover::height_)
        .field("radius", &CharacterMover::radius_)
        .field("slopeLimit", &CharacterMover::slopeLimit)
        .field("stepOffset", &CharacterMover::stepOffset);
}

// -- The move: up by the step height, sideways sliding along walls, then down to the ground --

struct Physics::Impl::Sweep {
    float distance = 0;  // how far the capsule may go, skin kept
    bool hit = false;
    Vec3 normal;
    Vec3 point;  // where it touched
};

Physics::Impl::Sweep Physics::Impl::sweepMover(const CharacterMover& m, Vec3 from, Vec3 dir,
                                               float dist) const {
    Sweep out;
    out.distance = dist;
    if (dist <= 1e-6f) return out;
    const auto* shape = static_cast<const btConvexShape*>(m.state_->shape.get());
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(from + dir * (dist + kSkin)));
    const SweepHit hit =
        sweep(*shape, a, b, dir, {LayerMask::all(), false, this, &m}, nullptr, true);
    if (hit.fraction < 1) {
        out.hit = true;
        out.distance = std::clamp(hit.fraction * (dist + kSkin) - kSkin, 0.0f, dist);
        out.normal = hit.normal;
        out.point = hit.point;
    }
    return out;
}

// Slides `motion` along what it meets; `flattenWalls` keeps walls from lifting or pressing
// down a sideways move. `blocked` tells whether anything was met.
Vec3 Physics::Impl::slide(const CharacterMover& m, Vec3 pos, Vec3 motion, float cosSlope,
                          bool flattenWalls, bool* blocked) const {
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

struct Physics::Impl::PenetrationCollector : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    Vec3 push;
    float deepest = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject)) &&
               !isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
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

Vec3 Physics::Impl::depenetrate(const CharacterMover& m, Vec3 pos) {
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
bool Physics::Impl::onStepEdge(const CharacterMover& m, Vec3 centre, const Sweep& down,
                               float cosSlope) const {
    if (down.normal.y <= 0.05f) return false;
    const Vec3 inward = normalized(Vec3{down.point.x - centre.x, 0, down.point.z - centre.z});
    if (inward == Vec3{}) return false;
    LayerMask touching;
    for (int layer = 0; layer < 32; ++layer)
        if (touch(m.state_->layer, layer)) touching = touching | LayerMask::of(layer);
    const auto& below = ray(down.point + inward * 0.02f + Vec3{0, 0.05f, 0}, Vec3::down(), 0.1f,
                            touching, QueryTriggers::Ignore, false);
    return !below.empty() && below.front().second.normal.y >= cosSlope;
}

void Physics::Impl::moveMover(CharacterMover& m, Vec3 delta) {
    Collider::State& s = *m.state_;
    if (s.layer != m.object().layer() || !(s.key == m.shape())) rebuild(m.object());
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
    const float dt =
        time.inPhysicsStep() || !world.inFrame() ? time.fixedDeltaTime() : time.deltaTime();
    m.velocity_ = dt > 0 ? (pos - start) / dt : Vec3{};
    t.setPosition(pos - offset);
    s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
    dynamics.updateSingleAabb(s.object.get());
    s.stamp = stampOf(t);
}

}  // namespace samerti
