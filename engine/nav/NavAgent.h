#pragma once
// NavAgent: a component that walks its object over the navigation surface toward a destination.
//
// Contents: the scene-set fields, steering (destination, stop, warp), what the agent reports.
//
// The Navigation service moves every active, enabled agent once a frame (step 5, game time: at a
// time scale of 0 it stands still). Each frame the agent
//   - finds its place on the surface first if it has none (on creation, after being enabled
//     again, after the surface changed, and when game code moved its object);
//   - speeds up or slows down by at most `acceleration`, never beyond `speed`, braking so that it
//     comes to rest at `stoppingDistance` from the destination (never nearer than the path ends);
//   - follows the corners of its path, sliding along the surface, never leaving it;
//   - turns its object about Y toward the direction it moves in, at most `angularSpeed`.
//
// Steering is our own path follower over a Detour path corridor, not Detour's crowd: the game
// walks one agent at a time through rooms and woods, needs no avoidance between agents, and wants
// acceleration, braking and stopping distance to mean exactly what they say. It is deterministic:
// the same frames give the same positions.
//
// A disabled agent ignores destinations, forgets its path and reports zero velocity; enabled
// again, it takes up its place where its object stands and waits for a destination.

#include <cstdint>
#include <memory>

#include "engine/math/Vec.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Component.h"

namespace samerti {

class Navigation;
template <class T>
class TypeBuilder;

class NavAgent : public Component {
public:
    // -- Fields (set by scenes and game code) --
    float speed = 3.5f;           // top speed, metres per second, >= 0
    float acceleration = 8.0f;    // metres per second squared, >= 0; also the braking rate
    float angularSpeed = 120.0f;  // turn rate, degrees per second, >= 0
    float stoppingDistance = 0;   // metres, >= 0: the agent stops this short of its destination
    float radius = 0.5f;          // metres: the body's radius, with height the reach within which
    float height = 2.0f;          // metres: the agent finds its place on the surface (2 radius
                                  // sideways, height up and down)
    bool isStopped = false;       // true: brake to a halt and hold, keeping the path

    // -- Steering --
    // Plans a path from where the agent stands to the navigable point nearest `target` (within
    // 2 m sideways, 3 m up or down). Returns false, changing nothing, while the agent is disabled
    // or not on a surface, and false, dropping the path, when no navigable point is near target.
    // A target that cannot be reached gives a Partial path to the nearest reachable point.
    bool setDestination(Vec3 target);
    // Forgets the path: the agent stops where it is.
    void resetPath();
    // Moves the agent at once to the navigable point nearest `position` (same reach as
    // finding its place), forgetting its path. Returns false, not moving it, when there is none.
    bool warp(Vec3 position);

    // -- Reports --
    // The point the path leads to (on the surface); meaningless without a path.
    [[nodiscard]] Vec3 destination() const { return destination_; }
    [[nodiscard]] bool hasPath() const { return hasPath_; }
    // Success: the path reaches the destination; Partial: it ends as near as the surface allows;
    // Failure: no path. Planning is immediate, so a path is never pending.
    [[nodiscard]] NavStatus pathStatus() const { return pathStatus_; }
    // Metres along the path from the agent to its end, as of the last frame; 0 without a path.
    [[nodiscard]] float remainingDistance() const { return remaining_; }
    // World velocity of the last frame's motion, metres per second; zero while disabled.
    [[nodiscard]] Vec3 velocity() const { return velocity_; }
    [[nodiscard]] bool isOnSurface() const { return placed_; }

    static void reflect(TypeBuilder<NavAgent>& t);

    NavAgent();
    ~NavAgent() override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Navigation;
    struct Walk;

    // One frame of motion, `seconds` > 0 of game time.
    void advance(float seconds);
    // Takes up a place on the current surface if the agent has none; false when it cannot.
    bool ensurePlaced();
    // Puts the agent on the navigable point nearest `position`, without a path; false, changing
    // nothing, when there is none within reach.
    bool placeAt(Vec3 position);
    bool plan(Vec3 target);
    void measureRemaining();
    void forgetPath();

    Navigation* navigation_ = nullptr;
    std::unique_ptr<Walk> walk_;
    std::uint64_t placedVersion_ = 0;  // the surface version the agent's place belongs to
    Vec3 destination_;
    Vec3 velocity_;
    Vec3 written_;  // where the agent last put its object
    float currentSpeed_ = 0;
    float remaining_ = 0;
    NavStatus pathStatus_ = NavStatus::Failure;
    bool placed_ = false;
    bool hasPath_ = false;
    bool warnedOffSurface_ = false;
};

}  // namespace samerti
