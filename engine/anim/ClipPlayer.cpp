/*
 * Plays one clip at a time by keeping a playhead, a binding of the clip to the object tree and a
 * serial number. Starting a clip rebinds and rewinds; each advance then moves the playhead,
 * applies the values at the new time and calls the events passed, in that order. Both applying and
 * calling can run code that stops, restarts or destroys the player, so the serial is compared
 * after each to decide whether to go on.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

// The operations bind to wrappers because `play` and `stop` are overloaded and their bare
// addresses would be ambiguous.
void ClipPlayer::reflect(TypeBuilder<ClipPlayer>& t) {
    t.field("clip", &ClipPlayer::clip)
        .field("clips", &ClipPlayer::clips)
        .field("playAutomatically", &ClipPlayer::playAutomatically)
        .field("speed", &ClipPlayer::speed)
        .method("Play", &ClipPlayer::playNamed)
        .method("PlayDefault", &ClipPlayer::playDefault)
        .method("Stop", &ClipPlayer::stopAll);
}

std::string ClipPlayer::who() const { return "ClipPlayer on '" + object().name() + "'"; }

// The default clip wins over a namesake in `clips`; empty entries are skipped. The result points
// into this player's own fields.
const Asset<Clip>* ClipPlayer::findAsset(std::string_view name) const {
    if (clip && clip->name == name) return &clip;
    for (const Asset<Clip>& c : clips)
        if (c && c->name == name) return &c;
    return nullptr;
}

const Clip* ClipPlayer::findClip(std::string_view name) const {
    const Asset<Clip>* asset = findAsset(name);
    return asset ? asset->get() : nullptr;
}

bool ClipPlayer::play() {
    if (!clip) {
        warn_(who() + ": has no default clip to play");
        return false;
    }
    if (!(playing_ && current_ == clip)) start(clip);
    return true;
}

bool ClipPlayer::play(std::string_view name) {
    const Asset<Clip>* asset = findAsset(name);
    if (!asset) {
        warn_(who() + ": has no clip '" + std::string(name) + "'");
        return false;
    }
    if (!(playing_ && current_ == *asset)) start(*asset);
    return true;
}

void ClipPlayer::start(const Asset<Clip>& asset) {
    current_ = asset;
    binding_.bind(asset.shared(), transform(), warn_, who());
    time_ = 0;
    playing_ = true;
    // Makes the first advance include events at time 0, which the open start of a step would miss.
    fresh_ = true;
    ++serial_;
}

void ClipPlayer::stop() {
    if (!playing_) return;
    playing_ = false;
    ++serial_;
}

void ClipPlayer::stop(std::string_view name) {
    if (isPlaying(name)) stop();
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    return playing_ && current_ && current_->name == name;
}

const std::string& ClipPlayer::currentClipName() const {
    static const std::string none;
    return current_ ? current_->name : none;
}

float ClipPlayer::clipLength(std::string_view name) const {
    if (const Clip* c = findClip(name)) return c->length;
    warn_(who() + ": has no clip '" + std::string(name) + "' to measure");
    return 0;
}

void ClipPlayer::setClipSpeed(std::string_view name, float clipSpeed) {
    const auto it = clipSpeeds_.find(name);
    if (it != clipSpeeds_.end()) it->second = std::max(0.0f, clipSpeed);
    else clipSpeeds_.emplace(std::string(name), std::max(0.0f, clipSpeed));
}

float ClipPlayer::clipSpeed(std::string_view name) const {
    const auto it = clipSpeeds_.find(name);
    return it == clipSpeeds_.end() ? 1.0f : it->second;
}

// Calls start directly, so the clip begins again even if it was the last one played.
void ClipPlayer::onEnable() {
    if (playAutomatically && clip) start(clip);
}

void ClipPlayer::onDisable() { stop(); }

void ClipPlayer::advance(float seconds) {
    if (!playing_ || !current_) return;
    const Clip& c = *current_;
    // A frame of 0.1 seconds at speed 2 and clip speed 1.5 moves the playhead by 0.3.
    const float delta = seconds * std::max(0.0f, speed) * clipSpeed(c.name);
    passed_.clear();
    const anim_detail::PlayheadStep step =
        anim_detail::stepPlayhead(c, time_, delta, fresh_, passed_);
    fresh_ = false;
    time_ = step.time;
    // Cleared before the events run, so a call made at the clip's end can play the same clip
    // again.
    if (step.ended) playing_ = false;

    const unsigned serial = serial_;
    Ref<ClipPlayer> self(this);
    binding_.apply(time_);
    // Setting `active` may have switched this player off.
    if (!self || serial_ != serial || passed_.empty()) return;
    // The events are copied out: a call may replace or destroy this player.
    const std::vector<const ClipEvent*> passed = passed_;
    // The event pointers refer into this clip; a call that starts another one would otherwise let
    // it be freed mid-loop.
    const std::shared_ptr<const Clip> keep = current_.shared();
    for (const ClipEvent* event : passed) {
        anim_detail::callEvent(*this, *event, keep->name, warn_);
        // `self` is tested first, since `serial_` cannot be read once the player is destroyed.
        if (!self || serial_ != serial) return;
    }
}

}  // namespace samerti
