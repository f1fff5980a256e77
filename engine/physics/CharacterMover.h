#pragma once
// CharacterMover: an upright capsule moved by game code, the body of the player.
//
//     mover.move(velocity * dt);   // slides along walls, climbs steps, lands on the ground
//     if (mover.isGrounded()) ...
//
// move() sweeps the capsule through the world at once (inside the call, not at the next physics
// step): it slides along walls, steps onto ledges up to stepOffset high, walks up slopes up to
// slopeLimit degrees and slides off steeper ones, and never tunnels through solid colliders at
// any speed (each part of the motion is one swept test). It stops 1 cm short of what it touches.
// Before moving it pushes itself out of anything it overlaps, sideways and upward only: it is
// never pushed down through a floor.
//
// The mover is a collider (a Collider with the capsule as its shape): ray casts and sphere casts
// hit it, triggers report it, and dynamic bodies bump into it without pushing it. Triggers, its
// own descendants (a held item parented to the hand) and layers the collision matrix keeps apart
// do not block it.
//
// The capsule stands upright whatever its object's rotation and scale; the centre turns with the
// object. Height, centre and radius may change at any time (crouching): the capsule takes the
// new size at once and its object does not move. Growing under a low ceiling is not prevented: the
// game measures the headroom first; a capsule that grew into a ceiling still walks and is not
// pushed down by it, and it is lifted out of floors.

#include "engine/math/Vec.h"
#include "engine/physics/Collider.h"

namespace samerti {

template <class T>
class TypeBuilder;

class CharacterMover : public Collider {
public:
    float slopeLimit = 45.0f;  // degrees, [0, 90): steeper ground is slid off, not stood on
    float stepOffset = 0.3f;   // metres, >= 0: ledges up to this high are stepped onto

    // Moves by `delta` (metres, world space). Updates isGrounded() and velocity().
    void move(Vec3 delta);

    // The last move ended standing on walkable ground (within 2 cm below the capsule).
    [[nodiscard]] bool isGrounded() const { return grounded_; }
    // Distance actually moved by the last move over the physics step (metres per second);
    // zero before the first move.
    [[nodiscard]] Vec3 velocity() const { return velocity_; }

    // Capsule length end to end (metres, >= 2 * radius for a true capsule).
    [[nodiscard]] float height() const { return height_; }
    void setHeight(float height);
    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    // The capsule's centre is Collider::center, relative to the object's origin (local space).

    static void reflect(TypeBuilder<CharacterMover>& t);

    [[nodiscard]] ColliderShape shape() const override;

private:
    friend class Physics;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    bool grounded_ = false;
    Vec3 velocity_;
};

}  // namespace samerti
