#pragma once
// Enemy: the hunting ghost. It walks the navigation surface (a NavAgent on its object),
// patrols `wayPoints`, hears a moving player within `closeDistance` (half of it while she
// crouches), sees her along a clear ray inside its view cone, chases, keeps following her live
// position for `lostTime` after losing sight, then searches the last point; it opens (and if
// need be unlocks) closed doors one unit in front of its head, searches a hide place it was
// told about, and catches the player: both turn to face each other and it attacks.
//
// Contents: configuration, state, operations by name, hooks.
//
// Every frame, in this order: SearchPlayer, CatchingPlayer, DoorCheck, CheckLastPoint,
// PatrolWayPoints, CheckHidePlace, then "Magnitude" (the agent's speed; 0 while it is off).
// Waits (WaitLostTime, WaitPatrolTime, WaitOnHidePlace) are routines in game time; a sighting,
// a newly chosen way point, a hide place catch and RestartEnemyStats cancel all of them.
//
// Catch progress `catchPlayerState`: 0 none; 1 begun (agent off, turning to face each other);
// 2 attack in the open; 3 found in a hide place; 4 attack on a bed. RestartEnemyStats (bound to
// the end of the attack) puts it back to 0.
//
// The object carries a NavAgent, an AnimStateMachine (parameters "Magnitude", "Patrol",
// "HitID", "HitPlayer"), an AudioSource for footsteps and usually an IKControl.
//
// Operations by name: SendHidePlace(), CallEnemy(Vec3), RestartEnemyStats(), FootStepPlay(),
// PlayAnimationSound().

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

class AnimStateMachine;
class AudioSource;
class HidePlace;
class NavAgent;
class PlayerController;
template <class T>
class TypeBuilder;

class Enemy : public Component {
public:
    // -- Configuration and state, in the order level authors know them --
    Ref<PlayerController> player;
    Ref<SceneObject> head;   // eye point: view cone, door probe, the caught player's look target
    LayerMask searchLayers;  // not consulted: the sight ray tests the default layer set
    Ref<NavAgent> agent;     // taken from the enemy's object at creation
    float magnit = 0;        // the agent's speed in the last frame
    Ref<AnimStateMachine> animator;  // taken from the enemy's object at creation
    LayerMask doorsLayer;            // what the door probe tests
    float seeDistance = 0;           // units: longest sight ray
    Vec2 enemyFOV;            // degrees: smallest and largest angle off the head's forward seen
    float closeDistance = 0;  // units: hearing radius (half of it for a crouching player)
    float lostTime = 0;       // seconds of following her live position after losing sight
    float patrolTime = 0;     // seconds of standing at a reached way point or searched point
    float walkSpeed = 0;      // the agent's speed, given once at creation
    bool seePlayer = false;
    bool chasePlayer = false;
    bool searchPlayer = false;       // sight was lost and the search after it is under way
    int searchState = 0;             // 0 free, 1 at a searched point, 2 in front of a hide place
    Ref<HidePlace> playerHidePlace;  // the hide place it was told she is in
    std::vector<Asset<AudioClip>> footSteps;  // at least two; the first is never played
    Asset<AudioClip> catchSound;
    Asset<AudioClip> hitSound;
    Ref<AudioSource> AS;                      // taken from the enemy's object at creation
    std::vector<Ref<SceneObject>> wayPoints;  // at least two; the first is never chosen
    float wayPointWaitTime = 0;  // seconds in front of a hide place before searching it
    int wpID = -1;               // the current way point, -1 for none
    float playerLookSpeed = 0;   // degrees per second of turning during a catch
    float catchDistance = 0;     // units: a seen player this near is caught
    int catchPlayerState = 0;
    Vec3 lastSawPoint;  // the point to search next; zero for none

    // -- Operations --
    // Leads the enemy to the hide place the player is in now (none: nothing to search).
    void SendHidePlace();
    // Sends the enemy to search `pos` (snapped to the surface within 1 unit); ignored while it
    // sees the player.
    void CallEnemy(Vec3 pos);
    // After a finished catch: cancels every wait, turns the head look off, the agent on and
    // `catchPlayerState` to 0.
    void RestartEnemyStats();
    // One footstep sound (never the first of the list), from the walk clip's events.
    void FootStepPlay();
    // The hit of an attack: its sound at the enemy, and the blood overlay fades.
    void PlayAnimationSound();

    // -- Hooks --
    void onCreate() override;
    void onFrame() override;

    static void reflect(TypeBuilder<Enemy>& t);

private:
    void SearchPlayer();
    void CatchingPlayer();
    void DoorCheck();
    void CheckLastPoint();
    void PatrolWayPoints();
    void CheckHidePlace();

    void EnemySetDestination(Vec3 pos);
    void ResetSearchStates();
    [[nodiscard]] bool PlayerRaycast() const;
    [[nodiscard]] bool PlayerFOV() const;
    [[nodiscard]] Vec3 snapped(Vec3 point, float within) const;
    [[nodiscard]] bool hasLastPoint() const;
    [[nodiscard]] Vec3 playerPosition() const;
    void beginCatch();
    void setAgentEnabled(bool on);
    void setIk(bool on);
    void playAt(const Asset<AudioClip>& clip) const;

    Routine WaitLostTime();
    Routine WaitPatrolTime(int state);
    Routine WaitOnHidePlace();

    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
