#pragma once
// Transform: where a scene object is. Every SceneObject has exactly one; it also carries the
// parent and child links of the object tree.
//
// Local values are relative to the parent; world values are computed from the parent chain when
// asked (trees here are shallow). Rotations follow engine/math: Y up, Z forward, X right,
// left-handed, Euler degrees applied Z, X, then Y and read back in [0, 360).

#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace samerti {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& object) : object_(&object) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& object() const { return *object_; }

    // -- Local values (relative to the parent) --
    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 position);
    [[nodiscard]] Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat rotation);
    [[nodiscard]] Vec3 localEulerAngles() const;  // degrees, each in [0, 360)
    void setLocalEulerAngles(Vec3 degrees);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale);

    // -- World values --
    [[nodiscard]] Vec3 position() const;
    void setPosition(Vec3 position);
    [[nodiscard]] Quat rotation() const;
    void setRotation(Quat rotation);
    [[nodiscard]] Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees);
    [[nodiscard]] Vec3 lossyScale() const;  // product of the scales up the chain
    void setPositionAndRotation(Vec3 position, Quat rotation);

    // Unit axes of the object in world space.
    [[nodiscard]] Vec3 forward() const;
    [[nodiscard]] Vec3 right() const;
    [[nodiscard]] Vec3 up() const;

    // -- Moving --
    void translate(Vec3 offset, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    // Turns the forward axis toward a world point.
    void lookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::up());

    // -- Conversions --
    [[nodiscard]] Vec3 transformPoint(Vec3 localPoint) const;
    [[nodiscard]] Vec3 inverseTransformPoint(Vec3 worldPoint) const;
    [[nodiscard]] Vec3 transformDirection(Vec3 localDirection) const;  // rotation only
    [[nodiscard]] Vec3 inverseTransformDirection(Vec3 worldDirection) const;
    [[nodiscard]] Mat4 localToWorld() const;
    [[nodiscard]] Mat4 worldToLocal() const;

    // -- Tree --
    [[nodiscard]] Transform* parent() const { return parent_; }
    [[nodiscard]] Transform& root();
    // Re-parents; keepWorld keeps the world position, rotation and (as far as it can) scale.
    // A parent that is this transform or one of its descendants is refused (returns false).
    bool setParent(Transform* parent, bool keepWorld = true);
    [[nodiscard]] std::span<Transform* const> children() const { return children_; }
    [[nodiscard]] int childCount() const { return int(children_.size()); }
    [[nodiscard]] Transform& child(int index) const { return *children_[size_t(index)]; }
    // A descendant by path of names, "Arm/Hand"; nullptr if there is none.
    [[nodiscard]] Transform* find(std::string_view path) const;
    [[nodiscard]] bool isChildOf(const Transform& ancestor) const;  // true for itself too
    [[nodiscard]] int siblingIndex() const;

    // Counts every change of this transform's local values; physics and rendering compare it to
    // notice moves made by game code.
    [[nodiscard]] unsigned changeCount() const { return changes_; }

private:
    friend class World;
    void detachFromParent();

    SceneObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    unsigned changes_ = 0;
};

}  // namespace samerti
