/*
 * Turns a clip and an elapsed time into changes on an object tree. Binding resolves each track
 * once to a transform or tint; after that a sampled value goes from track to target, either
 * directly or mixed with a captured pose whose slots follow the order of the bound targets.
 * Stepping the playhead touches no object: it returns the new time and pointers to the events
 * crossed, which the caller hands on one at a time to have their operations called. The event
 * pointers and bound tracks refer into the clip, so it must outlive them.
 */
#include "engine/anim/ClipBinding.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Tintable.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeInfo.h"

namespace samerti::anim_detail {

// The whole text is the key, so the same fault on another object or track is still reported.
void WarnOnce::operator()(const std::string& text) {
    if (said_.insert(text).second) Log::warning(text);
}

namespace {

// Appends the events with from < time <= to (from <= time <= to when `closed`).
void collect(const Clip& clip, double from, double to, bool closed,
             std::vector<const ClipEvent*>& passed) {
    // Both ends are found by binary search, which needs the clip's events sorted by time. The
    // pointers appended refer into this vector.
    const auto& events = clip.events;
    const auto before = [](const ClipEvent& e, double t) { return e.time < t; };
    const auto after = [](double t, const ClipEvent& e) { return t < e.time; };
    // With events at 0, 0.5 and 1, going from 0.5 to 1 passes only the last one; closed, it passes
    // the one at 0.5 too. The open start keeps an event that ended one step from firing again in
    // the next.
    const auto first = closed ? std::lower_bound(events.begin(), events.end(), from, before)
                              : std::upper_bound(events.begin(), events.end(), from, after);
    const auto last = std::upper_bound(events.begin(), events.end(), to, after);
    // Compares with < because `first` can lie beyond `last` when `from` is greater than `to`;
    // nothing is passed then.
    for (auto it = first; it < last; ++it) passed.push_back(&*it);
}

Quat asQuat(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
Vec4 asVec4(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 xyz(Vec4 v) { return {v.x, v.y, v.z}; }
Vec4 vec4(Vec3 v) { return {v.x, v.y, v.z, 0}; }

std::string describe(const Component& c) {
    const std::string& type = c.type().name();
    return (type.empty() ? std::string("component") : type) + " on '" + c.object().name() + "'";
}

}  // namespace

PlayheadStep stepPlayhead(const Clip& clip, float time, float delta, bool fromStart,
                          std::vector<const ClipEvent*>& passed) {
    const double length = clip.length;
    double t = time;
    double remaining = std::max(0.0f, delta);
    if (!clip.loop) {
        // At time 0.9 with delta 0.3 and length 1 the playhead stops at 1, passes the events in
        // (0.9, 1] and reports the end.
        const double end = std::min(t + remaining, length);
        collect(clip, t, end, fromStart, passed);
        return {float(end), end >= length};
    }
    // Landing exactly on the length counts as a wrap, so the step returns 0 and passes the events
    // at 0 as well.
    if (t + remaining < length) {
        collect(clip, t, t + remaining, fromStart, passed);
        return {float(t + remaining), false};
    }
    // Finishes the current lap, then counts whole laps in what is left. With length 2, time 1.5
    // and delta 5, 4.5 seconds remain after this lap: two full laps and a playhead at 0.5.
    collect(clip, t, length, fromStart, passed);
    remaining -= length - t;
    const double laps = std::floor(remaining / length);
    // Rounding in the division and product can push the remainder just outside the lap; a
    // remainder of a full length becomes 0.
    remaining = std::clamp(remaining - laps * length, 0.0, length);
    if (remaining >= length) remaining = 0;
    // Without events the laps have nothing to collect, and a short clip with a large delta could
    // have very many.
    if (!clip.events.empty())
        for (double lap = 0; lap < laps; ++lap) collect(clip, 0, length, true, passed);
    collect(clip, 0, remaining, true, passed);
    return {float(remaining), false};
}

// Replaces any earlier binding; a null clip leaves it empty. Holding the clip here keeps the track
// pointers in the targets valid. Skipped tracks get no slot, so a pose index is a target index,
// not a track index.
void ClipBinding::bind(std::shared_ptr<const Clip> clip, Transform& root, WarnOnce& warn,
                       std::string_view who) {
    clip_ = std::move(clip);
    targets_.clear();
    if (!clip_) return;
    for (const ClipTrack& track : clip_->tracks) {
        Transform* transform = track.path.empty() ? &root : root.find(track.path);
        auto where = [&] {
            return std::string(who) + ": clip " + clip_->name + ", track " +
                   std::string(clipPropertyName(track.property)) + " of '" + track.path + "'";
        };
        if (!transform) {
            warn(where() + ": '" + root.object().name() + "' has no child at that path");
            continue;
        }
        Target target{&track, transform, nullptr, nullptr};
        // The first component that implements Tintable is taken. Its owner is held as a Ref
        // because the plain Tintable pointer cannot show that the component is gone.
        if (track.property == ClipProperty::Colour || track.property == ClipProperty::Alpha) {
            for (const auto& c : transform->object().components())
                if (auto* tint = dynamic_cast<Tintable*>(c.get())) {
                    target.tint = tint;
                    target.tintOwner = c.get();
                    break;
                }
            if (!target.tint) {
                warn(where() + ": '" + transform->object().name() +
                     "' has no component with a tint (UI image or text)");
                continue;
            }
        }
        targets_.push_back(std::move(target));
    }
}

// Rotation keys are sampled as Euler angles and only then converted, so setting and blending both
// work on quaternions.
Vec4 ClipBinding::valueAt(const Target& target, float seconds) {
    const Vec4 v = target.track->sample(seconds);
    if (target.track->property == ClipProperty::LocalRotation) return asVec4(Quat::euler(xyz(v)));
    return v;
}

// A target whose transform or tint owner has gone is passed over, so a binding outlives parts of
// its tree.
void ClipBinding::set(const Target& target, Vec4 v) {
    const ClipProperty property = target.track->property;
    if (property == ClipProperty::Colour || property == ClipProperty::Alpha) {
        if (!target.tintOwner) return;
        // Starts from the present tint so that an alpha track leaves the rgb alone: (1, 0, 0, 1)
        // with a value of 0.25 becomes (1, 0, 0, 0.25).
        Color c = target.tint->tint();
        if (property == ClipProperty::Colour) c = {v.x, v.y, v.z, v.w};
        else c.a = v.x;
        target.tint->setTint(c);
        return;
    }
    Transform* transform = target.transform.get();
    if (!transform) return;
    switch (property) {
    case ClipProperty::LocalPosition: transform->setLocalPosition(xyz(v)); break;
    case ClipProperty::LocalRotation: transform->setLocalRotation(asQuat(v)); break;
    case ClipProperty::LocalScale: transform->setLocalScale(xyz(v)); break;
    // Exactly 0.5 counts as off. This can deactivate the object of the very player that is
    // applying the clip.
    case ClipProperty::Active: transform->object().setActive(v.x > 0.5f); break;
    default: break;
    }
}

void ClipBinding::apply(float seconds) const {
    for (const Target& target : targets_) set(target, valueAt(target, seconds));
}

void ClipBinding::capture(Pose& out) const {
    // Every target gets a slot, even one that is gone, so that the indices stay aligned with the
    // targets.
    out.assign(targets_.size(), Vec4{});
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& target = targets_[i];
        const ClipProperty property = target.track->property;
        if (property == ClipProperty::Colour || property == ClipProperty::Alpha) {
            if (!target.tintOwner) continue;
            const Color c = target.tint->tint();
            out[i] =
                property == ClipProperty::Colour ? Vec4{c.r, c.g, c.b, c.a} : Vec4{c.a, 0, 0, 0};
            continue;
        }
        const Transform* transform = target.transform.get();
        if (!transform) continue;
        switch (property) {
        case ClipProperty::LocalPosition: out[i] = vec4(transform->localPosition()); break;
        case ClipProperty::LocalRotation: out[i] = asVec4(transform->localRotation()); break;
        case ClipProperty::LocalScale: out[i] = vec4(transform->localScale()); break;
        case ClipProperty::Active:
            out[i] = {transform->object().activeSelf() ? 1.0f : 0.0f, 0, 0, 0};
            break;
        default: break;
        }
    }
}

// Pose and targets are matched by index alone, so a pose captured before a new bind would mix
// unrelated properties. At weight 0.25 a position of 2 heading for 6 is set to 3.
void ClipBinding::applyBlend(const Pose& from, float seconds, float weight) const {
    for (size_t i = 0; i < targets_.size() && i < from.size(); ++i) {
        const Target& target = targets_[i];
        const Vec4 to = valueAt(target, seconds);
        switch (target.track->property) {
        // Blending from 1 to 0 would stay above the 0.5 threshold for the first half of the fade,
        // so the switch is not blended.
        case ClipProperty::Active: set(target, to); break;
        case ClipProperty::LocalRotation:
            set(target, asVec4(slerp(asQuat(from[i]), asQuat(to), weight)));
            break;
        default: set(target, lerp(from[i], to, weight)); break;
        }
    }
}

void callEvent(Component& owner, const ClipEvent& event, std::string_view clipName,
               WarnOnce& warn) {
    // Held as a Ref because one call may destroy a component that is still waiting for its own.
    struct Call {
        Ref<Component> component;
        const MethodInfo* method;
    };
    std::vector<Call> calls;
    // Climbs until one object has a component with the operation, then takes all such components
    // of that object and looks no higher. The list is complete before the first call, so calls
    // that change the tree do not disturb the search.
    for (Transform* at = &owner.transform(); at && calls.empty(); at = at->parent())
        for (const auto& c : at->object().components())
            if (const MethodInfo* m = c->type().method(event.operation))
                calls.push_back({c.get(), m});

    auto where = [&] {
        return describe(owner) + ": clip " + std::string(clipName) + ", event " + event.operation;
    };
    if (calls.empty()) {
        warn(where() + ": no component of '" + owner.object().name() +
             "' or its parents offers this operation");
        return;
    }
    const ValueKind given = kindOf(event.argument);
    Ref<Component> alive(&owner);
    for (const Call& call : calls) {
        // The warnings below read `owner`, which an earlier call may have destroyed.
        if (!alive) return;
        const std::vector<ValueKind>& params = call.method->params;
        Value argument;
        if (params.size() == 1) {
            // The kinds must match, except that an Int widens: 3 reaches a Float parameter as 3.0,
            // while a Float for an Int parameter is refused.
            if (params[0] == given) argument = event.argument;
            else if (params[0] == ValueKind::Float && given == ValueKind::Int)
                argument = float(std::get<int>(event.argument));
            else {
                warn(where() + ": the operation takes " + std::string(valueKindName(params[0])) +
                     ", the event gives " + std::string(valueKindName(given)));
                continue;
            }
        } else if (params.size() > 1) {
            warn(where() + ": the operation takes " + std::to_string(params.size()) +
                 " arguments; a clip event passes at most one");
            continue;
        }
        Component* target = call.component.get();
        if (!target) continue;
        // An operation without parameters is called even if the event carries an argument, which
        // is dropped.
        if (params.empty()) call.method->call(*target, {});
        else call.method->call(*target, std::span<const Value>(&argument, 1));
    }
}

}  // namespace samerti::anim_detail
