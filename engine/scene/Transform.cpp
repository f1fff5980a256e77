/*
 * Stores only local position, rotation and scale, and works out world values by recursing through
 * the parents on every request, with no cache to refresh. World setters convert their value into
 * the parent's space and end in the local setters, which raise changes_. Moving a parent therefore
 * moves its children in the world without raising their counts. setParent() keeps both ends of the
 * tree link in step and can rewrite the local values so the object stays where it was.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

void Transform::setLocalPosition(Vec3 position) {
    localPosition_ = position;
    ++changes_;
}

// Normalised on every write, so rounding from many small turns does not build up into a non-unit
// rotation.
void Transform::setLocalRotation(Quat rotation) {
    localRotation_ = normalized(rotation);
    ++changes_;
}

Vec3 Transform::localEulerAngles() const { return samerti::eulerAngles(localRotation_); }

void Transform::setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

void Transform::setLocalScale(Vec3 scale) {
    localScale_ = scale;
    ++changes_;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

// The parent's inverse mapping gives the local position. Where a parent's scale is 0 on an axis,
// that axis comes out as 0.
void Transform::setPosition(Vec3 position) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(position) : position);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// World rotation is parent * local, so local is inverse(parent) * world; the order matters because
// quaternion products do not commute.
void Transform::setRotation(Quat rotation) {
    setLocalRotation(parent_ ? inverse(parent_->rotation()) * rotation : rotation);
}

Vec3 Transform::eulerAngles() const { return samerti::eulerAngles(rotation()); }

void Transform::setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }

// Multiplies scales axis by axis and ignores rotations, so it is only approximate for a rotated
// child under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPositionAndRotation(Vec3 position, Quat rotation) {
    setPosition(position);
    setRotation(rotation);
}

Vec3 Transform::forward() const { return rotation() * Vec3::forward(); }
Vec3 Transform::right() const { return rotation() * Vec3::right(); }
Vec3 Transform::up() const { return rotation() * Vec3::up(); }

// A Self offset is rotated but not scaled: under a parent of scale 2, moving by 1 covers 1 world
// unit and changes the local position by 0.5.
void Transform::translate(Vec3 offset, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(offset) : offset));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    const Quat turn = Quat::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * turn);
    else setRotation(turn * rotation());
}

void Transform::lookAt(Vec3 worldPoint, Vec3 worldUp) {
    const Vec3 toward = worldPoint - position();
    // Compares a squared length, so points closer than about 1e-6 units give no usable direction
    // and the rotation stays.
    if (lengthSquared(toward) < 1e-12f) return;
    setRotation(lookRotation(toward, worldUp));
}

// Scale, then rotation, then offset, repeated for each parent up to the root.
Vec3 Transform::transformPoint(Vec3 localPoint) const {
    Vec3 p = localRotation_ * scale(localScale_, localPoint) + localPosition_;
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint() in reverse, outermost parent first. With local x 1, scale 2 and no
// rotation, world x 5 becomes 4, then 2.
Vec3 Transform::inverseTransformPoint(Vec3 worldPoint) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(worldPoint) : worldPoint;
    p = inverse(localRotation_) * (p - localPosition_);
    // An axis scaled to 0 has lost its coordinate, so 0 is returned rather than infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::transformDirection(Vec3 localDirection) const {
    return rotation() * localDirection;
}

Vec3 Transform::inverseTransformDirection(Vec3 worldDirection) const {
    return inverse(rotation()) * worldDirection;
}

Mat4 Transform::localToWorld() const {
    const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

// Falls back to identity when the matrix has no inverse, as with a zero scale.
Mat4 Transform::worldToLocal() const { return inverse(localToWorld()).value_or(Mat4::identity()); }

Transform& Transform::root() {
    Transform* at = this;
    while (at->parent_) at = at->parent_;
    return *at;
}

bool Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return true;
    // isChildOf() is also true for the object itself, so this refuses both self-parenting and
    // loops, which would make every walk up the parents endless.
    if (parent && parent->isChildOf(*this)) return false;
    // Read before detaching, because these values depend on the old parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3::one();
        // World scale 6 under a parent of scale 2 gives local 3. A parent scale of 0 cannot be
        // divided out, so the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        setLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)});
    }
    // Counted even without keepWorld, when the local values stay the same but now mean another
    // place.
    ++changes_;
    object_->world().refreshActivity(*object_);
    return true;
}

// Leaves local values and the change count alone; setParent() handles both.
void Transform::detachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

// Takes one name per step: "Arm/Hand" looks for "Arm" among the children, then "Hand" below it.
// The first child with a matching name is followed, without going back to try a namesake. An empty
// path gives this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : at->children_)
            if (c->object().name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at; at = at->parent_)
        if (at == &ancestor) return true;
    return false;
}

// An object without a parent reports 0, so roots cannot be ordered by it.
int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

}  // namespace samerti
