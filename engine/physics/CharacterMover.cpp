#include "engine/physics/CharacterMover.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Reflect.h"

namespace samerti {

void CharacterMover::move(Vec3 delta) {
    if (physics_) physics_->move(*this, delta);
}

void CharacterMover::setHeight(float height) { height_ = std::max(height, 0.0f); }

void CharacterMover::setRadius(float radius) { radius_ = std::max(radius, 1e-3f); }

Collider::ShapeKey CharacterMover::shapeKey() const {
    ShapeKey k;
    k.values[0] = radius_;
    k.values[1] = height_;
    k.values[3] = center.x;
    k.values[4] = center.y;
    k.values[5] = center.z;
    return k;
}

std::unique_ptr<btCollisionShape> CharacterMover::makeShape(Vec3) const {
    return std::make_unique<btCapsuleShape>(radius_, std::max(height_ - 2 * radius_, 0.0f));
}

void CharacterMover::reflect(TypeBuilder<CharacterMover>& t) {
    t.field("center", &CharacterMover::center)
        .field("height", &CharacterMover::height_)
        .field("radius", &CharacterMover::radius_)
        .field("slopeLimit", &CharacterMover::slopeLimit)
        .field("stepOffset", &CharacterMover::stepOffset);
}

}  // namespace samerti
