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
#include <vector>

#include "engine/math/Vec.h"
#include "engine/physics/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace samerti {

class Body;
class Physics;
class TriangleTree;
template <class T>
class TypeBuilder;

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

protected:
    // What the shape is made of, compared every step to notice edits by game code.
    struct ShapeKey {
        float values[8] = {};
        const void* mesh = nullptr;
        unsigned meshVersion = 0;
        friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
    };
    [[nodiscard]] virtual ShapeKey shapeKey() const = 0;
    // A new Bullet shape for `key` at world scale `scale` (centre not applied); nullptr when
    // there is nothing to collide with (a mesh collider without a mesh).
    [[nodiscard]] virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;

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

protected:
    [[nodiscard]] ShapeKey shapeKey() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // metres, > 0; scaled by the largest axis of the object's scale

    static void reflect(TypeBuilder<SphereCollider>& t);

protected:
    [[nodiscard]] ShapeKey shapeKey() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // metres, > 0
    float height = 2.0f;  // metres, end to end; less than 2 * radius gives a sphere
    int direction = 1;    // axis of the capsule's length: 0 X, 1 Y, 2 Z

    static void reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    [[nodiscard]] ShapeKey shapeKey() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
};

class MeshCollider : public Collider {
public:
    Asset<TriangleMesh> mesh;  // an OBJ asset path in scene files

    // Replaces the triangles with ones made in code (the `mesh` asset is cleared).
    void setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    // The triangles in use: the asset's or those set in code; nullptr when there are none.
    [[nodiscard]] const TriangleMesh* triangles() const;

    static void reflect(TypeBuilder<MeshCollider>& t);

protected:
    [[nodiscard]] ShapeKey shapeKey() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
    friend class Physics;
    // The ray tree over the triangles of the shape made last; nullptr before one is made.
    [[nodiscard]] const TriangleTree* rayTree() const;

    std::shared_ptr<const TriangleMesh> own_;  // set by setTriangles
    unsigned version_ = 0;                     // counts setTriangles calls
    // Bullet keeps pointers into the triangles and its tree over them; rays use a tree of ours.
    // Both are built once per mesh.
    struct Built;
    mutable std::shared_ptr<Built> built_;
};

}  // namespace samerti
