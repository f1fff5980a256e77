/*
 * Moves the clip players and state machines of a world on once a frame, from two lists of raw
 * pointers that join and leave keep up to date. Members may come and go while the lists are
 * walked, so a leaver's slot is then only nulled, and compact closes the gaps after both walks.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/Clip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

// Erasing during a walk would shift later entries down one index and make the loop skip one, hence
// the null. A member that isn't listed is ignored.
template <class T>
void removeFrom(std::vector<T*>& list, T& member, bool walking, bool& holes) {
    const auto it = std::find(list.begin(), list.end(), &member);
    if (it == list.end()) return;
    if (walking) {
        *it = nullptr;
        holes = true;
    } else {
        list.erase(it);
    }
}

}  // namespace

Animation::Animation(World& world) : world_(world) {
    registerClipLoader(world.assets());
    registerAnimControllerLoader(world.assets());
    world.meet<ClipPlayer>(*this);
    world.meet<AnimStateMachine>(*this);
}

Animation::~Animation() {
    world_.unmeet<ClipPlayer>(*this);
    world_.unmeet<AnimStateMachine>(*this);
}

void Animation::join(ClipPlayer& player) {
    if (std::find(players_.begin(), players_.end(), &player) == players_.end())
        players_.push_back(&player);
}

void Animation::leave(ClipPlayer& player) { removeFrom(players_, player, walking_, holes_); }

void Animation::join(AnimStateMachine& machine) {
    if (std::find(machines_.begin(), machines_.end(), &machine) == machines_.end())
        machines_.push_back(&machine);
}

void Animation::leave(AnimStateMachine& machine) {
    removeFrom(machines_, machine, walking_, holes_);
}

void Animation::advance(float seconds) {
    // Written as a negation so that NaN is turned away along with 0 and negative times.
    if (!(seconds > 0)) return;
    walking_ = true;
    // Counts taken first: members added during the walk start next frame.
    const size_t players = players_.size();
    // Walks by index, since a join may reallocate the vector and invalidate iterators.
    for (size_t i = 0; i < players; ++i)
        if (ClipPlayer* p = players_[i]) p->advance(seconds);
    const size_t machines = machines_.size();
    for (size_t i = 0; i < machines; ++i)
        if (AnimStateMachine* m = machines_[i]) m->advance(seconds);
    walking_ = false;
    compact();
}

void Animation::compact() {
    if (!holes_) return;
    std::erase(players_, nullptr);
    std::erase(machines_, nullptr);
    holes_ = false;
}

}  // namespace samerti
