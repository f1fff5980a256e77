/*
 * Steers one enemy through a set of flags instead of a single state value. Each frame six steps
 * run in a fixed order and hand work on through shared fields: sight, hearing and outside calls
 * write lastSawPoint, playerHidePlace, searchState or wpID, and a later step turns them into a
 * destination. Where two steps order a destination in one frame, the later step has the last word.
 * The waits are coroutines that write the same fields when they end, so a new situation must
 * cancel the old waits before it relies on those fields. A catch runs beside this, counted in
 * catchPlayerState.
 */
#include "game/enemy/Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/enemy/HidePlace.h"
#include "game/enemy/IKControl.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "game/world/Door.h"
#include "game/world/DoorSiders.h"

namespace samerti {

namespace {

constexpr float kHearSnap = 1.0f;       // units: a heard or lost player's point is snapped this far
constexpr float kSearchSnap = 1.5f;     // units: the point being searched is snapped this far
constexpr float kSearchReach = 2.0f;    // units: a searched point counts as reached this near
constexpr float kDoorProbe = 1.0f;      // units in front of the head
constexpr float kFacingDegrees = 4.0f;  // the camera looks at the head this closely: the attack
constexpr float kRadToDeg = 57.29578f;
// The agent brakes to rest at its stopping distance, not inside it: a way point or hide place
// counts as reached this little farther.
constexpr float kArrivalSlack = 0.05f;

// Turns `from` toward `to` by at most `degrees`; exactly `to` when their angle counts as 0.
Quat turnToward(Quat from, Quat to, float degrees) {
    const float between = angle(from, to);
    // The early return also keeps a zero out of the divisor below.
    if (between == 0) return to;
    // Turns by the share of the gap that `degrees` covers: 90 degrees apart with 3 allowed gives a
    // factor of 0.033, 2 apart with 3 allowed gives 1.5, cut to 1. The cut matters because the
    // unclamped slerp would turn past the target.
    return slerpUnclamped(from, to, std::min(1.0f, degrees / between));
}

}  // namespace

// agent, animator and AS are left out because onCreate takes them from the enemy's own object. The
// strings are what scenes and clip events refer to, so they must stay as they are when a member is
// renamed.
void Enemy::reflect(TypeBuilder<Enemy>& t) {
    t.field("player", &Enemy::player)
        .field("head", &Enemy::head)
        .field("searchLayers", &Enemy::searchLayers)
        .field("magnit", &Enemy::magnit)
        .field("doorsLayer", &Enemy::doorsLayer)
        .field("seeDistance", &Enemy::seeDistance)
        .field("enemyFOV", &Enemy::enemyFOV)
        .field("closeDistance", &Enemy::closeDistance)
        .field("lostTime", &Enemy::lostTime)
        .field("patrolTime", &Enemy::patrolTime)
        .field("walkSpeed", &Enemy::walkSpeed)
        .field("seePlayer", &Enemy::seePlayer)
        .field("chasePlayer", &Enemy::chasePlayer)
        .field("searchPlayer", &Enemy::searchPlayer)
        .field("searchState", &Enemy::searchState)
        .field("playerHidePlace", &Enemy::playerHidePlace)
        .field("footSteps", &Enemy::footSteps)
        .field("catchSound", &Enemy::catchSound)
        .field("hitSound", &Enemy::hitSound)
        .field("wayPoints", &Enemy::wayPoints)
        .field("wayPointWaitTime", &Enemy::wayPointWaitTime)
        .field("wpID", &Enemy::wpID)
        .field("playerLookSpeed", &Enemy::playerLookSpeed)
        .field("catchDistance", &Enemy::catchDistance)
        .field("catchPlayerState", &Enemy::catchPlayerState)
        .field("lastSawPoint", &Enemy::lastSawPoint)
        .method("SendHidePlace", &Enemy::SendHidePlace)
        .method("CallEnemy", &Enemy::CallEnemy)
        .method("RestartEnemyStats", &Enemy::RestartEnemyStats)
        .method("FootStepPlay", &Enemy::FootStepPlay)
        .method("PlayAnimationSound", &Enemy::PlayAnimationSound)
        .check(&Enemy::checkConfiguration);
}

// Reports the first problem found; an empty string means the setup is usable. The order matters
// only for which message comes first.
std::string Enemy::checkConfiguration() const {
    if (std::string p = requireSet("player", bool(player)); !p.empty()) return p;
    if (std::string p = requireSet("head", bool(head)); !p.empty()) return p;
    // The random picks run from 1 to count - 1: the first entry is never used, so a list of
    // one has nothing to pick.
    if (wayPoints.size() < 2)
        return "field wayPoints: needs at least two way points (the first is never chosen), has " +
               std::to_string(wayPoints.size());
    for (size_t i = 0; i < wayPoints.size(); ++i)
        if (!wayPoints[i]) return "field wayPoints[" + std::to_string(i) + "]: not set";
    if (footSteps.size() < 2)
        return "field footSteps: needs at least two clips (the first is never played), has " +
               std::to_string(footSteps.size());
    for (size_t i = 0; i < footSteps.size(); ++i)
        if (!footSteps[i]) return "field footSteps[" + std::to_string(i) + "]: not set";
    // The components are looked up on the object instead of through agent, animator and AS, so the
    // result does not depend on onCreate having run. An IKControl is not demanded, since setIk
    // does without one.
    if (!object().tryGet<NavAgent>()) return "field agent: the enemy's object needs a NavAgent";
    if (!object().tryGet<AnimStateMachine>())
        return "field animator: the enemy's object needs an AnimStateMachine";
    if (!object().tryGet<AudioSource>()) return "field AS: the enemy's object needs an AudioSource";
    return {};
}

// ---- lifecycle ----------------------------------------------------------------------------------

void Enemy::onCreate() {
    AS = object().tryGet<AudioSource>();
    agent = object().tryGet<NavAgent>();
    animator = object().tryGet<AnimStateMachine>();
    if (agent) agent->speed = walkSpeed;
    // Both fields are reflected and may hold other values; the enemy begins with no way point and
    // nothing to search, so its first patrol step picks one.
    wpID = -1;
    lastSawPoint = {};
}

void Enemy::onFrame() {
    // The six steps and their helpers use player and head without testing them, so this test has
    // to stay in front.
    if (!player || !head) return;
    // Sight comes first because CatchingPlayer and the steps after it act on the seePlayer value
    // of this same frame.
    SearchPlayer();
    CatchingPlayer();
    DoorCheck();
    CheckLastPoint();
    PatrolWayPoints();
    CheckHidePlace();
    if (!animator) return;
    // The agent is off during a catch and in front of a hide place. The animation then gets 0,
    // while magnit keeps the last measured speed.
    if (!agent || !agent->enabled()) {
        animator->setFloat("Magnitude", 0);
    } else {
        magnit = length(agent->velocity());
        animator->setFloat("Magnitude", magnit);
    }
}

// ---- operations ---------------------------------------------------------------------------------

void Enemy::SendHidePlace() {
    // With no last point CheckLastPoint stops steering, which leaves the way to CheckHidePlace. If
    // the player is in no hide place, both targets end up empty and the enemy goes on with its
    // patrol.
    lastSawPoint = {};
    playerHidePlace = player ? player->hidePlace : Ref<HidePlace>();
}

void Enemy::CallEnemy(Vec3 pos) {
    if (seePlayer) return;
    lastSawPoint = snapped(pos, kHearSnap);
    // CheckLastPoint acts in state 0, so the new point is taken up even while the enemy stands at
    // an earlier one.
    searchState = 0;
}

// Leaves the sight and search fields alone. GameControll::sendEnemyHome, which needs a full reset,
// clears those itself after this call.
void Enemy::RestartEnemyStats() {
    stopAllRoutines();
    setIk(false);
    setAgentEnabled(true);
    catchPlayerState = 0;
}

void Enemy::FootStepPlay() {
    if (!AS || footSteps.size() < 2) return;
    // The upper bound is exclusive: with four clips the pick is 1, 2 or 3. Fewer than two clips
    // would make the range empty, hence the test above.
    const int picked = world().random().range(1, int(footSteps.size()));
    AS->playOneShot(footSteps[size_t(picked)]);
}

void Enemy::PlayAnimationSound() {
    playAt(hitSound);
    if (player && player->gameControll) player->gameControll->ScreenBlood(0);
}

// ---- shared steps -------------------------------------------------------------------------------

void Enemy::EnemySetDestination(Vec3 pos) {
    // Orders to a switched-off agent are dropped, so the steps may go on calling this during a
    // catch without moving the enemy. "Patrol" is then left unchanged too.
    if (!agent || !agent->enabled()) return;
    if (animator) animator->setBool("Patrol", false);
    agent->setDestination(pos);
}

// Clearing wpID and searchPlayer together is what lets PatrolWayPoints choose a new way point,
// unless the player is in sight. lastSawPoint is not cleared here; WaitPatrolTime does that itself
// where it is wanted.
void Enemy::ResetSearchStates() {
    searchState = 0;
    wpID = -1;
    searchPlayer = false;
    if (animator) animator->setBool("Patrol", false);
}

// Needs player to be set. onFrame tests it for the steps, and WaitLostTime tests it again after
// its wait.
Vec3 Enemy::playerPosition() const { return player->transform().position(); }

// The limit is on the squared length, so a point within 0.00001 units of the world origin reads as
// "none". A real target must not lie there.
bool Enemy::hasLastPoint() const { return lengthSquared(lastSawPoint) >= 1e-10f; }

// Falls back to the point as given when there is no navigation or no surface within reach, so
// callers always get a point to use.
Vec3 Enemy::snapped(Vec3 point, float within) const {
    const Navigation* nav = world().tryService<Navigation>();
    if (!nav) return point;
    const NavPoint found = nav->samplePosition(point, within);
    return found.found() ? found.position : point;
}

bool Enemy::PlayerRaycast() const {
    const Physics* physics = world().tryService<Physics>();
    if (!physics) return false;
    const Vec3 from = transform().position();
    // The ray starts at the enemy's own origin, whereas PlayerFOV measures from the head. The
    // object hit must be the player's own; a wall hit first means no sight, and so does a player
    // beyond seeDistance.
    const auto hit = physics->rayCast(from, playerPosition() - from, seeDistance);
    return hit && hit->object == &player->object();
}

bool Enemy::PlayerFOV() const {
    const Transform& eye = head->transform();
    const Vec3 forward = eye.forward();
    const Vec3 toPlayer = playerPosition() - eye.position();
    const float lengths = length(forward) * length(toPlayer);
    // Stays 0 when the player is practically at the eye point, where no angle can be computed; she
    // then counts as straight ahead.
    float degrees = 0;
    // Rounding can push the cosine slightly past 1, for which acos gives no number, hence the
    // clamp. A cosine of 0.5 gives 60 degrees. The angle has no sign, so an enemyFOV of 0 to 60
    // covers 60 degrees to either side.
    if (lengths >= 1e-15f)
        degrees = std::acos(std::clamp(dot(forward, toPlayer) / lengths, -1.0f, 1.0f)) * kRadToDeg;
    return enemyFOV.x <= degrees && degrees <= enemyFOV.y;
}

void Enemy::setAgentEnabled(bool on) {
    if (agent) agent->setEnabled(on);
}

void Enemy::setIk(bool on) {
    if (IKControl* ik = object().tryGet<IKControl>()) ik->ikActive = on;
}

void Enemy::playAt(const Asset<AudioClip>& clip) const {
    if (!clip) return;
    if (Audio* audio = world().tryService<Audio>())
        audio->playClipAtPoint(clip, transform().position());
}

// ---- the six steps ------------------------------------------------------------------------------

void Enemy::SearchPlayer() {
    const PlayerController& p = *player;
    const bool hidden = bool(p.hidePlace);
    // Hearing does not raise seePlayer; it just sets a point for CheckLastPoint to search. With
    // closeDistance 6 a crouching player is heard within 3 units. The ray is tested last, so it is
    // cast only when the cheaper tests have passed.
    if (!seePlayer) {
        const float reach = p.crouch ? closeDistance * 0.5f : closeDistance;
        if (distance(transform().position(), playerPosition()) <= reach && !hidden &&
            p.playerMoving && PlayerRaycast())
            lastSawPoint = snapped(playerPosition(), kHearSnap);
    }
    if (!hidden && PlayerRaycast() && PlayerFOV()) {
        seePlayer = true;
        chasePlayer = true;
        ResetSearchStates();
        // A wait begun when sight was lost would otherwise still run out and clear chasePlayer in
        // the middle of the renewed chase.
        stopAllRoutines();
    } else if (seePlayer && !searchPlayer) {
        // Runs once per loss, in the first frame without sight. searchPlayer then holds
        // PatrolWayPoints back from choosing a way point until ResetSearchStates clears it.
        seePlayer = false;
        searchPlayer = true;
        startRoutine("WaitLostTime", WaitLostTime());
    }
    // chasePlayer outlasts seePlayer until WaitLostTime ends, so the target goes on following her
    // real position although she is out of sight.
    if (seePlayer || chasePlayer) EnemySetDestination(playerPosition());
}

// Shared by a catch in the open and one at a chest. Switching the agent off makes later
// destinations void, so the enemy holds its place while CatchingPlayer turns it.
void Enemy::beginCatch() {
    playAt(catchSound);
    player->CatchPlayer(1, {});
    catchPlayerState = 1;
    setAgentEnabled(false);
}

void Enemy::CatchingPlayer() {
    PlayerController& p = *player;
    // A frozen player is already being caught (or on the lives screen): a second catch before
    // she is back would take a second life for one capture.
    if (catchPlayerState == 0 && seePlayer && p.canBeCatchen && !p.locked &&
        distance(transform().position(), playerPosition()) <= catchDistance)
        beginCatch();

    // Not an else branch: a catch begun just above makes its first turn in this frame.
    if (catchPlayerState == 1 && p.cameraTransform) {
        Transform& camera = *p.cameraTransform;
        const Vec3 headPos = head->transform().position();
        const Quat cameraTarget = lookRotation(headPos - camera.position());
        // Degrees allowed this frame, the same for camera, enemy and player: a playerLookSpeed of
        // 180 at 60 frames per second gives 3.
        const float step = playerLookSpeed * world().time().deltaTime();
        camera.setRotation(turnToward(camera.rotation(), cameraTarget, step));
        Vec3 d = playerPosition() - transform().position();
        // Without the height difference both bodies turn about the vertical alone and stay
        // upright; the camera target keeps it, so the view can tilt up to the head.
        d.y = 0;
        const Quat enemyTarget = lookRotation(d);
        const Quat playerTarget = lookRotation(-d);
        transform().setRotation(turnToward(transform().rotation(), enemyTarget, step));
        p.transform().setRotation(turnToward(p.transform().rotation(), playerTarget, step));
        // The camera alone decides when the turn is over. Bodies that are still behind are set to
        // their targets in one go.
        if (angle(camera.rotation(), cameraTarget) <= kFacingDegrees) {
            transform().setRotation(enemyTarget);
            p.transform().setRotation(playerTarget);
            // Computed afresh because setting the two bodies may have moved the head and the
            // camera since cameraTarget was taken.
            camera.setRotation(lookRotation(head->transform().position() - camera.position()));
            if (animator) {
                animator->setInt("HitID", 0);
                animator->setTrigger("HitPlayer");
            }
            // Leaving state 1 ends the turning, so the attack is triggered once per catch.
            catchPlayerState = 2;
            p.CatchPlayer(2, {});
        }
    }

    // WaitOnHidePlace sets this state. It is handled after the turning block, so a chest catch
    // begun here starts turning in the next frame.
    if (catchPlayerState == 3) {
        stopAllRoutines();
        // She may have left between the end of the wait and this step. The enemy then gets its
        // agent back and no catch takes place.
        if (p.hidePlace.get() != playerHidePlace.get() || !playerHidePlace) {
            setAgentEnabled(true);
            playerHidePlace = nullptr;
            catchPlayerState = 0;
            return;
        }
        HidePlace& place = *playerHidePlace;
        if (place.hidePlaceType == HidePlaceType::bed) {
            setIk(true);
            if (place.enemyPosition) {
                const Transform& stand = place.enemyPosition->transform();
                transform().setPositionAndRotation(stand.position(), stand.rotation());
            }
            // Taken after the enemy was moved to its stand, so that player and camera face the
            // place it attacks from.
            Vec3 d = transform().position() - playerPosition();
            d.y = 0;
            const Quat facing = lookRotation(d);
            p.transform().setRotation(facing);
            if (p.cameraTransform) p.cameraTransform->setRotation(facing);
            if (animator) {
                animator->setInt("HitID", place.enemyAnimationState);
                animator->setTrigger("HitPlayer");
            }
            p.CatchPlayer(3, place.cameraAnimationName);
            // No branch here handles state 4; the enemy stays in it until RestartEnemyStats.
            catchPlayerState = 4;
        } else {
            // A chest catch goes through states 1 and 2 like one in the open, with the furniture's
            // opening clip on top.
            beginCatch();
            if (place.hidePlaceAnimation)
                place.hidePlaceAnimation->play(place.hidePlaceUnhideAnimationName);
        }
    }
}

void Enemy::DoorCheck() {
    const Physics* physics = world().tryService<Physics>();
    if (!physics) return;
    const Transform& eye = head->transform();
    const auto hit = physics->rayCast(eye.position(), eye.forward(), kDoorProbe, doorsLayer);
    if (!hit || !hit->object) return;
    DoorSiders* side = hit->object->tryGet<DoorSiders>();
    // Acts on doors in state 0 alone, so a door in another state is not operated again while the
    // probe keeps hitting it each frame.
    if (!side || !side->genDoor || side->genDoor->state != 0) return;
    // Unlocking comes first so that the interaction finds the door unlocked.
    if (side->genDoor->locked) side->genDoor->UnlockDoor();
    side->InteractWithDoor();
}

void Enemy::CheckLastPoint() {
    if (seePlayer || !hasLastPoint() || searchState != 0) return;
    // The point is snapped again with the wider radius, 1.5 instead of 1, which can still find the
    // surface for a point that got none when it was stored.
    lastSawPoint = snapped(lastSawPoint, kSearchSnap);
    EnemySetDestination(lastSawPoint);
    if (distance(transform().position(), lastSawPoint) <= kSearchReach) {
        // Ordering the enemy to its own position stops it where it stands.
        EnemySetDestination(transform().position());
        lastSawPoint = {};
        searchState = 1;
        // Must follow EnemySetDestination, which lowers the same flag.
        if (animator) animator->setBool("Patrol", true);
        startRoutine("WaitPatrolTime", WaitPatrolTime(1));
    }
}

void Enemy::PatrolWayPoints() {
    if (wayPoints.size() < 2) return;
    if (!seePlayer && !searchPlayer && wpID == -1) {
        // Cancels waits left from the previous way point; one that ended later would call
        // ResetSearchStates and drop the way point chosen now.
        stopAllRoutines();
        const int n = world().random().range(1, int(wayPoints.size()));
        if (wayPoints[size_t(n)]) EnemySetDestination(wayPoints[size_t(n)]->transform().position());
        wpID = n;
    }
    // The slack widens the agent's own limit: with a stoppingDistance of 0.5, a distance of 0.55
    // counts as arrived.
    if (wpID != -1 && agent && wayPoints[size_t(wpID)] &&
        distance(transform().position(), wayPoints[size_t(wpID)]->transform().position()) <=
            agent->stoppingDistance + kArrivalSlack) {
        EnemySetDestination(transform().position());
        startRoutine("WaitPatrolTime", WaitPatrolTime(0));
    }
}

void Enemy::CheckHidePlace() {
    // State 2 means the wait is already running. Returning here keeps playerHidePlace intact for
    // the comparison WaitOnHidePlace makes at its end.
    if (!playerHidePlace || searchState == 2) return;
    const PlayerController& p = *player;
    if (!p.hidePlace || seePlayer || p.hidePlace.get() != playerHidePlace.get()) {
        playerHidePlace = nullptr;
        return;
    }
    if (!playerHidePlace->enemyPosition) return;
    const Transform& stand = playerHidePlace->enemyPosition->transform();
    // As the last of the six steps, this order replaces a way point or search target set earlier
    // in the frame.
    EnemySetDestination(stand.position());
    if (agent && distance(transform().position(), stand.position()) <=
                     agent->stoppingDistance + kArrivalSlack) {
        startRoutine("WaitOnHidePlace", WaitOnHidePlace());
        searchState = 2;
        transform().setRotation(stand.rotation());
        // With the agent off, the enemy stays at its stand until WaitOnHidePlace or the catch
        // decides how to go on.
        setAgentEnabled(false);
    }
}

// ---- waits --------------------------------------------------------------------------------------

Routine Enemy::WaitLostTime() {
    co_await seconds(lostTime);
    if (!player) co_return;
    // Stores where she is when the time runs out, not where she was last seen. Clearing
    // chasePlayer then hands the steering from SearchPlayer to CheckLastPoint.
    lastSawPoint = snapped(playerPosition(), kHearSnap);
    chasePlayer = false;
}

Routine Enemy::WaitPatrolTime(int state) {
    co_await seconds(patrolTime);
    // Noises heard while standing at a searched point are discarded. After a wait at a way point
    // (state 0) such a point is kept and gets searched.
    if (state == 1) lastSawPoint = {};
    ResetSearchStates();
}

Routine Enemy::WaitOnHidePlace() {
    co_await seconds(wayPointWaitTime);
    if (!player) co_return;
    if (player->hidePlace && player->hidePlace.get() == playerHidePlace.get()) {
        // The attack itself is left to CatchingPlayer, which checks the hide place once more.
        catchPlayerState = 3;
    } else {
        setAgentEnabled(true);
        playerHidePlace = nullptr;
    }
}

}  // namespace samerti
