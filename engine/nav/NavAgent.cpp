/*
 * Moves an object across a Detour navigation surface by keeping a path corridor in step with the
 * object's transform. ensurePlaced ties the corridor to the current surface version; plan then
 * fills it with polygons, and advance turns it into speed, position and rotation. written_ holds
 * the last position put into the transform, so a difference there means something else moved the
 * object. placed_ guards the corridor and its surface pointer: planning and walking need it true
 * first.
 */
#include "engine/nav/NavAgent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavMeshDetour.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

constexpr int kMaxCorridor = 256;  // polygons a path may cross
constexpr int kMaxCorners = 32;    // corners looked ahead for the remaining distance
// Reach of setDestination around its target (half sizes of the search box, metres).
constexpr Vec3 kDestinationReach{2.0f, 3.0f, 2.0f};
// Game code moving the object further than this (metres) makes the agent find its place again.
constexpr float kMovedAway = 1e-3f;
// The agent counts as arrived this close to its stopping distance (metres).
constexpr float kArrived = 1e-3f;

}  // namespace

// Keeps Detour's own types out of the header. `detour` is a borrowed pointer into the surface, to
// be followed only after ensurePlaced has confirmed that the surface version is still the one the
// agent was placed on.
struct NavAgent::Walk {
    dtPathCorridor corridor;
    const NavMesh::Detour* detour = nullptr;  // of the surface the agent was placed on

    dtNavMeshQuery* query() const { return detour->query.get(); }
    const dtQueryFilter* filter() const { return &detour->filter; }
    Vec3 pos() const { return toVec3(corridor.getPos()); }
};

void NavAgent::reflect(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("isStopped", &NavAgent::isStopped)
        .method("resetPath", &NavAgent::resetPath);
}

NavAgent::NavAgent() : walk_(std::make_unique<Walk>()) { walk_->corridor.init(kMaxCorridor); }

NavAgent::~NavAgent() = default;

void NavAgent::onCreate() {
    navigation_ = world().tryService<Navigation>();
    if (navigation_) navigation_->addAgent(*this);
    else
        Log::warning("NavAgent on " + object().name() +
                     ": the world has no navigation service, so the agent will not move");
}

// The object may have moved while disabled, so its old place is dropped and the next ensurePlaced
// looks again.
void NavAgent::onEnable() { placed_ = false; }

void NavAgent::onDisable() {
    // Must come before placed_ is cleared: forgetPath shrinks the corridor only while the agent is
    // placed.
    forgetPath();
    placed_ = false;
    currentSpeed_ = 0;
    velocity_ = {};
}

void NavAgent::onDestroy() {
    if (navigation_) navigation_->removeAgent(*this);
    navigation_ = nullptr;
}

void NavAgent::forgetPath() {
    hasPath_ = false;
    pathStatus_ = NavStatus::Failure;
    remaining_ = 0;
    // Leaves a corridor of just the polygon underfoot. This needs no query, so it also works when
    // the surface is gone.
    if (placed_) walk_->corridor.reset(walk_->corridor.getFirstPoly(), walk_->corridor.getPos());
}

void NavAgent::resetPath() { forgetPath(); }

bool NavAgent::ensurePlaced() {
    const NavMesh* surface = navigation_ ? navigation_->surface() : nullptr;
    if (!surface) {
        forgetPath();
        placed_ = false;
        return false;
    }
    if (placed_ && placedVersion_ == navigation_->surfaceVersion()) return true;
    // Only an agent that is still placed gets its goal back here, as after a surface change. When
    // advance has cleared placed_, it plans the old goal again itself.
    const bool hadPath = hasPath_ && placed_;
    const Vec3 goal = destination_;
    if (!placeAt(transform().position())) {
        forgetPath();
        placed_ = false;
        if (!warnedOffSurface_)
            Log::warning("NavAgent on " + object().name() +
                         ": no navigation surface near where it stands");
        // Logged once per loss: the flag clears when a place is found, so a stranded agent does
        // not warn every frame.
        warnedOffSurface_ = true;
        return false;
    }
    warnedOffSurface_ = false;
    if (hadPath) plan(goal);
    return true;
}

bool NavAgent::placeAt(Vec3 position) {
    const NavMesh* surface = navigation_ ? navigation_->surface() : nullptr;
    if (!surface) return false;
    const NavMesh::Detour& detour = *surface->detour_;
    // The default radius of 0.5 searches 1 m each way sideways. The lower bounds keep the box from
    // collapsing when radius or height is 0.
    const float reach = 2 * std::max(radius, 0.05f);
    Vec3 onSurface;
    const dtPolyRef ref =
        detour.nearest(position, {reach, std::max(height, 0.1f), reach}, onSurface);
    if (!ref) return false;
    hasPath_ = false;
    pathStatus_ = NavStatus::Failure;
    remaining_ = 0;
    walk_->detour = &detour;
    walk_->corridor.reset(ref, asFloats(onSurface));
    transform().setPosition(onSurface);
    written_ = onSurface;
    placedVersion_ = navigation_->surfaceVersion();
    placed_ = true;
    return true;
}

bool NavAgent::warp(Vec3 position) {
    if (!placeAt(position)) return false;
    velocity_ = {};
    currentSpeed_ = 0;
    return true;
}

bool NavAgent::setDestination(Vec3 target) {
    if (!isActiveAndEnabled() || !ensurePlaced()) return false;
    return plan(target);
}

bool NavAgent::plan(Vec3 target) {
    Walk& w = *walk_;
    Vec3 end;
    const dtPolyRef endRef = w.detour->nearest(target, kDestinationReach, end);
    if (!endRef) {
        forgetPath();
        return false;
    }
    // The chase sets a new destination every frame: within the same polygon the path only needs
    // its end moved.
    if (hasPath_ && pathStatus_ == NavStatus::Success && endRef == w.corridor.getLastPoly()) {
        w.corridor.moveTargetPosition(asFloats(end), w.query(), w.filter());
        destination_ = toVec3(w.corridor.getTarget());
        measureRemaining();
        return true;
    }
    dtPolyRef polys[kMaxCorridor];
    int count = 0;
    const dtStatus status =
        w.query()->findPath(w.corridor.getFirstPoly(), endRef, w.corridor.getPos(), asFloats(end),
                            w.filter(), polys, &count, kMaxCorridor);
    if (dtStatusFailed(status) || count == 0) {
        forgetPath();
        return false;
    }
    // A last polygon other than the one asked for means the target is out of reach or the path
    // outgrew the buffer. The end is then pulled back to the nearest point on that last polygon.
    const bool partial = polys[count - 1] != endRef;
    if (partial)
        w.query()->closestPointOnPoly(polys[count - 1], asFloats(end), asFloats(end), nullptr);
    w.corridor.setCorridor(asFloats(end), polys, count);
    destination_ = end;
    hasPath_ = true;
    pathStatus_ = partial ? NavStatus::Partial : NavStatus::Success;
    measureRemaining();
    return true;
}

void NavAgent::measureRemaining() {
    Walk& w = *walk_;
    float corners[3 * kMaxCorners];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    const int n = w.corridor.findCorners(corners, flags, refs, kMaxCorners, w.query(), w.filter());
    Vec3 at = w.pos();
    float total = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3 corner = toVec3(corners + 3 * i);
        total += distance(at, corner);
        at = corner;
    }
    // Beyond the corners looked at, count the straight line to the end.
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END))
        total += distance(at, toVec3(w.corridor.getTarget()));
    remaining_ = total;
}

void NavAgent::advance(float seconds) {
    if (!ensurePlaced()) {
        velocity_ = {};
        currentSpeed_ = 0;
        return;
    }
    Walk& w = *walk_;
    Transform& t = transform();
    if (lengthSquared(t.position() - written_) > kMovedAway * kMovedAway) {
        const bool hadPath = hasPath_;
        const Vec3 goal = destination_;
        // Forces a new search from the object's present position, even though the surface version
        // still matches.
        placed_ = false;
        if (!ensurePlaced()) {
            velocity_ = {};
            currentSpeed_ = 0;
            return;
        }
        if (hadPath) plan(goal);
    }

    const Vec3 start = w.pos();
    float step = 0;
    if (hasPath_) {
        measureRemaining();
        const float room = std::max(0.0f, remaining_ - std::max(stoppingDistance, 0.0f));
        const float brake = std::max(acceleration, 0.0f);
        const bool arrived = room <= kArrived;
        // The highest speed from which braking still stops within `room` is sqrt(2 * brake *
        // room). With acceleration 8 and 0.25 m left that is 2 m/s; with 1 m left it is 4, so the
        // default speed of 3.5 decides.
        const float wanted = isStopped || arrived
                                 ? 0.0f
                                 : std::min(std::max(speed, 0.0f), std::sqrt(2 * brake * room));
        currentSpeed_ = moveTowards(currentSpeed_, wanted, brake * seconds);
        // Capped at `room` so that a long frame cannot overshoot the stopping point.
        step = std::min(currentSpeed_ * seconds, room);
        if (arrived) currentSpeed_ = 0;
    } else {
        currentSpeed_ = 0;
    }

    // Walk the corners one by one so a step that rounds a corner does not cut through the wall.
    float left = step;
    // At most four legs per frame; whatever is left after them is dropped. With 0.06 left and a
    // corner 0.02 away, the agent goes to the corner, then 0.04 toward the next one.
    for (int leg = 0; leg < 4 && left > 1e-6f; ++leg) {
        // Room for the start point, which the corridor drops, and the corner after it.
        float corners[3 * 3];
        unsigned char flags[3];
        dtPolyRef refs[3];
        if (w.corridor.findCorners(corners, flags, refs, 3, w.query(), w.filter()) == 0) break;
        const Vec3 at = w.pos();
        const Vec3 next = toVec3(corners);
        const float span = distance(at, next);
        if (span <= left && !(flags[0] & DT_STRAIGHTPATH_END)) {
            w.corridor.movePosition(corners, w.query(), w.filter());
            left -= span;
            continue;
        }
        // A span near zero cannot be divided by, so the corner itself is taken.
        const Vec3 to = span > 1e-6f ? at + (next - at) * (std::min(left, span) / span) : next;
        w.corridor.movePosition(asFloats(to), w.query(), w.filter());
        break;
    }

    const Vec3 end = w.pos();
    // Net displacement, not path length, so rounding a corner reports less than currentSpeed_.
    // Needs seconds > 0.
    velocity_ = (end - start) / seconds;
    if (hasPath_) measureRemaining();
    t.setPosition(end);
    written_ = end;

    const Vec3 heading{velocity_.x, 0, velocity_.z};
    // Below about 1 mm/s the object keeps its facing, as there is no clear direction to turn to.
    // Leaving out Y keeps slopes from tilting it.
    if (lengthSquared(heading) > 1e-6f)
        t.setRotation(rotateTowards(t.rotation(), lookRotation(normalized(heading)),
                                    std::max(angularSpeed, 0.0f) * seconds));
}

}  // namespace samerti
