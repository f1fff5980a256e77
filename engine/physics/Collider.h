#pragma once
// Colliders: the solid (or, as triggers, sensing) shapes of scene objects.
//
//   Collider          the shared base: centre, trigger flag, owning body, bounds
//   BoxCollider       centre, size
//   SphereCollider    centre, radius
//   CapsuleCollider   centre, radius, height, direction axis
//   MeshCollider      a triangle mesh from an OBJ asset or set in code (level geometry)
//
// A collider follows its object's Transform, scale included: move a static collider (a door
// driven by a clip) and the physics world sees it at the next physics step, at the start of the
// next frame, or at Physics::syncTransforms(). Its layer is its object's layer.
//
// With a Body on the same object, the solid convex colliders of that object move with the body
// (see Body.h). Triggers never push anything: they report onTriggerEnter/Stay/Exit (Physics.h).
// Mesh colliders are always static geometry that follows its object, even next to a Body.
//
// Fields are read when the collider is enabled and compared at every physics step afterwards,
// so game code may change them at any time.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/physics/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace samerti {

class Body;
class Physics;
template <class T>
class TypeBuilder;

// What a collider's shape is made of, before its object's scale: compared at every physics step
// to notice edits by game code, and what the physics world builds the shape from.
struct BoxShape {
    Vec3 size;  // metres along the local axes
    friend bool operator==(const BoxShape&, const BoxShape&) = default;
};
struct SphereShape {
    float radius = 0;  // metres; scaled by the largest axis of the object's scale
    friend bool operator==(const SphereShape&, const SphereShape&) = default;
};
struct CapsuleShape {
    float radius = 0;  // metres
    float height = 0;  // metres, end to end
    int axis = 1;      // of its length: 0 X, 1 Y, 2 Z
    friend bool operator==(const CapsuleShape&, const CapsuleShape&) = default;
};
// A character mover's capsule: upright and unscaled whatever its object's rotation and scale.
struct UprightCapsuleShape {
    float radius = 0;  // metres
    float height = 0;  // metres, end to end
    friend bool operator==(const UprightCapsuleShape&, const UprightCapsuleShape&) = default;
};
struct MeshShape {
    const TriangleMesh* triangles = nullptr;  // null: nothing to collide with
    unsigned version = 0;                     // counts the triangles set in code
    friend bool operator==(const MeshShape&, const MeshShape&) = default;
};
struct ColliderShape {
    Vec3 centre;  // offset from the object's origin, in its local space
    std::variant<BoxShape, SphereShape, CapsuleShape, UprightCapsuleShape, MeshShape> form;
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min;
    Vec3 max;

    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 size() const { return max - min; }
};

class Collider : public Component {
public:
    Vec3 center;             // offset of the shape from the object's origin, in its local space
    bool isTrigger = false;  // senses other colliders instead of blocking them

    Collider();
    ~Collider() override;

    // The Body this collider moves with, or nullptr for a static one (triggers and mesh
    // colliders next to a Body report that Body too: they follow it).
    [[nodiscard]] Body* attachedBody() const;
    // World-space bounds of the shape; an empty box at the object's position while the collider
    // is not in a physics world (disabled, inactive, or no Physics service).
    [[nodiscard]] Bounds bounds() const;
    // True while the collider takes part in the physics world.
    [[nodiscard]] bool inWorld() const { return physics_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Collider>& t);

    // What the shape is made of now.
    [[nodiscard]] virtual ColliderShape shape() const = 0;

private:
    friend class Physics;
    friend class CharacterMover;
    struct State;
    Physics* physics_ = nullptr;  // set while registered
    std::unique_ptr<State> state_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  // metres along the local axes, > 0

    static void reflect(TypeBuilder<BoxCollider>& t);

    [[nodiscard]] ColliderShape shape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // metres, > 0; scaled by the largest axis of the object's scale

    static void reflect(TypeBuilder<SphereCollider>& t);

    [[nodiscard]] ColliderShape shape() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // metres, > 0
    float height = 2.0f;  // metres, end to end; less than 2 * radius gives a sphere
    int direction = 1;    // axis of the capsule's length: 0 X, 1 Y, 2 Z

    static void reflect(TypeBuilder<CapsuleCollider>& t);

    [[nodiscard]] ColliderShape shape() const override;
};

class MeshCollider : public Collider {
public:
    Asset<TriangleMesh> mesh;  // an OBJ asset path in scene files

    // Replaces the triangles with ones made in code (the `mesh` asset is cleared).
    void setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    // The triangles in use: the asset's or those set in code; nullptr when there are none.
    [[nodiscard]] const TriangleMesh* triangles() const;

    static void reflect(TypeBuilder<MeshCollider>& t);

    [[nodiscard]] ColliderShape shape() const override;

private:
    friend class Physics;

    std::shared_ptr<const TriangleMesh> own_;  // set by setTriangles
    unsigned version_ = 0;                     // counts setTriangles calls
    // The physics world's trees over the triangles (its own and ours for rays), built once per
    // mesh and kept with the collider.
    struct Built;
    mutable std::shared_ptr<Built> built_;
};

}  // namespace samerti
