#pragma once
// Body: makes its object's solid convex colliders (box, sphere, capsule) one rigid body.
//
// Dynamic (isKinematic false): the simulation moves the object; it falls under gravity, lands
// and is pushed by contacts. Writing the object's Transform teleports the body (its velocity is
// kept). Kinematic (isKinematic true): the body follows its Transform every physics step, the way
// an item held in a hand follows the hand it is parented to, and pushes dynamic bodies without
// being pushed. Turning isKinematic off hands the body back to the simulation where its object
// stands, at rest: it falls and lands.
//
// Only colliders on the body's own object join it; colliders on child objects stay static ones
// that follow their objects. Fields may be changed at any time; the body takes them in at the
// next physics step.
// A body on an object without solid colliders still falls (it collides with nothing).

#include <memory>

#include "engine/math/Vec.h"
#include "engine/scene/Component.h"

namespace samerti {

class Physics;
template <class T>
class TypeBuilder;

class Body : public Component {
public:
    float mass = 1.0f;         // kilograms, > 0
    bool isKinematic = false;  // moved by its Transform, not by the simulation
    bool useGravity = true;
    float drag = 0.0f;            // linear damping, >= 0 (fraction of speed lost per second)
    float angularDrag = 0.05f;    // angular damping, >= 0
    bool freezeRotation = false;  // contacts never turn it

    Body();
    ~Body() override;

    // Velocity in metres per second; zero while kinematic or outside a physics world.
    [[nodiscard]] Vec3 velocity() const;
    // Sets the velocity of a dynamic body (ignored while kinematic).
    void setVelocity(Vec3 velocity);
    [[nodiscard]] Vec3 angularVelocity() const;  // radians per second, world axes
    // True while the simulation has let the body fall asleep (at rest).
    [[nodiscard]] bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Body>& t);

private:
    friend class Collider;
    friend class Physics;
    struct State;
    Physics* physics_ = nullptr;
    std::unique_ptr<State> state_;
};

}  // namespace samerti
