#pragma once
// Physics: the physics service of a World, on Bullet. It owns the simulation of colliders
// (Collider.h), bodies (Body.h) and character movers (CharacterMover.h) of its world, reports
// trigger contacts, and answers ray casts, sphere casts and overlap tests.
//
// Contents: settings (gravity, collision matrix), queries, static geometry, the frame phases.
//
// Add it with world.addService<Physics>(); components find it with world().tryService<Physics>().
//
// A physics step (World step 2, after every onPhysicsStep): take in what game code moved or
// changed, advance the simulation by the fixed step, write dynamic bodies back to their
// Transforms, then report trigger contacts.
//
// Triggers. A pair of a trigger collider and another collider is in contact while their shapes
// overlap, and counts only when at least one of the two has a Body or is a CharacterMover (a
// trigger inside static level geometry reports nothing; give a moving thing a kinematic Body if
// static triggers are to see it). Pairs the collision matrix keeps apart, and colliders of the
// same object, never touch. After each step, in this order:
//   onTriggerExit   for pairs no longer overlapping,
//   onTriggerEnter  for pairs that began to overlap in this step,
//   onTriggerStay   for pairs that overlapped before and still do (every step),
// each group ordered by the triggers' and then the others' registration order, so a run is
// repeatable. Each hook runs on every active, enabled component of both objects, with the
// other side's collider as the argument. A contact also ends, with onTriggerExit at once, when
// either collider is disabled, its object deactivated, or destroyed; components of the side
// that is going away hear it only while they are still active and enabled themselves.
//
// Queries see colliders where they stood at the last physics step or at the start of the
// frame, whichever came later, and movers where their last move left them; call
// syncTransforms() to query things game code moved since. Results hold pointers into the world:
// valid until the next physics step, or until the collider goes, whichever is first.
// Queries never hit a collider that contains the ray's origin or overlaps the cast sphere where
// it starts (an enemy's sight ray does not hit its own body; a sphere started on the floor
// finds the ceiling). Triggers are hit unless a query says QueryTriggers::Ignore: the
// interaction ray aims at doors' grab areas, which are triggers.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Service.h"
#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"

namespace samerti {

class Body;
class CharacterMover;
class Collider;
class SceneObject;
class World;

struct RayHit {
    Collider* collider = nullptr;   // what was hit
    SceneObject* object = nullptr;  // the collider's object
    Vec3 point;                     // world space, on the surface hit
    Vec3 normal;                    // unit, facing back along the query
    float distance = 0;             // metres from the origin (for casts: how far the sphere went)
};

enum class QueryTriggers { Hit, Ignore };

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class Physics : public Service {
public:
    explicit Physics(World& world);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // -- Settings --
    // Each scene load puts both settings back to the defaults and then applies the scene's
    // "physics" section (Register.h); settings made in code last until the next load.
    // Acceleration of gravity, metres per second squared; (0, -9.81, 0) by default.
    [[nodiscard]] Vec3 gravity() const;
    void setGravity(Vec3 gravity);
    // The collision matrix: whether colliders on layers a and b (0 to 31) block and sense each
    // other. Every pair does by default. Symmetric.
    void setLayersCollide(int a, int b, bool collide);
    [[nodiscard]] bool layersCollide(int a, int b) const;

    // -- Queries (see the top of this file for what they see and how long results live) --
    // The nearest hit along a ray. `direction` need not be unit length (a zero one hits
    // nothing); maxDistance in metres, > 0.
    [[nodiscard]] std::optional<RayHit> rayCast(Vec3 origin, Vec3 direction,
                                                float maxDistance = kInfiniteDistance,
                                                LayerMask mask = LayerMask::defaultRaycast(),
                                                QueryTriggers triggers = QueryTriggers::Hit) const;
    // Every collider along the ray, nearest first, one hit per collider.
    [[nodiscard]] std::vector<RayHit> rayCastAll(Vec3 origin, Vec3 direction,
                                                 float maxDistance = kInfiniteDistance,
                                                 LayerMask mask = LayerMask::defaultRaycast(),
                                                 QueryTriggers triggers = QueryTriggers::Hit) const;
    // The first collider a sphere of `radius` metres (> 0) meets when swept from `origin` along
    // `direction`; `distance` is how far its centre travelled.
    [[nodiscard]] std::optional<RayHit> sphereCast(
        Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfiniteDistance,
        LayerMask mask = LayerMask::defaultRaycast(),
        QueryTriggers triggers = QueryTriggers::Hit) const;
    // Every collider touching or inside the sphere, in registration order.
    [[nodiscard]] std::vector<Collider*> overlapSphere(
        Vec3 centre, float radius, LayerMask mask = LayerMask::defaultRaycast(),
        QueryTriggers triggers = QueryTriggers::Hit) const;

    // Takes in every Transform moved since the last physics step, for queries now.
    void syncTransforms();

    // -- Static geometry, for the navigation surface --
    // Appends, as world-space triangles, every enabled solid collider on a layer of `layerMask`
    // that does not move with a dynamic body (static ones and kinematic ones, as they stand):
    // boxes as 12 triangles, meshes as they are. Spheres, capsules and movers are left out.
    // Brings colliders added since the last step in first.
    void collectStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                               std::uint32_t layerMask) const;

    // -- Counts, for tests and the frame statistics --
    [[nodiscard]] int colliderCount() const;  // colliders in the world (movers included)
    [[nodiscard]] int bodyCount() const;

    // -- Frame phases (World only) --
    void beginFrame(float unscaledSeconds) override;
    void physicsStep(float seconds) override;
    void sceneLoaded() override;

private:
    friend class Body;
    friend class CharacterMover;
    friend class Collider;
    struct Impl;
    void add(Collider& collider);
    // whileAlive false: the component is being freed with its object, so nothing is told.
    void remove(Collider& collider, bool whileAlive);
    void add(Body& body);
    void remove(Body& body, bool whileAlive);
    void move(CharacterMover& mover, Vec3 delta);

    std::unique_ptr<Impl> impl_;
};

}  // namespace samerti
