/*
 * Keeps one object's parameter values and current state for a shared controller and poses the
 * object from them. Each `advance` takes at most one transition, moves the clocks, applies or
 * blends the clip, fires the events passed and then turns the look bone over that pose.
 * `readyFor_` names the controller that `params_` and `state_` belong to; setters, `crossFade` and
 * `advance` reset the machine when it differs from `controller_`. Events and look hooks may change
 * the state or destroy the machine, so `serial_` and a Ref to itself guard what follows them.
 */
#include "engine/anim/AnimStateMachine.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {
// Accumulated frame times fall a hair short of round exit times (50 x 0.02f < 1).
constexpr double kTimeTolerance = 1e-5;
}  // namespace

void AnimStateMachine::reflect(TypeBuilder<AnimStateMachine>& t) {
    t.field("controller", &AnimStateMachine::controller_)
        .field("lookBone", &AnimStateMachine::lookBone)
        .field("speed", &AnimStateMachine::speed)
        .method("SetFloat", &AnimStateMachine::setFloatOp)
        .method("SetInt", &AnimStateMachine::setIntOp)
        .method("SetBool", &AnimStateMachine::setBoolOp)
        .method("SetTrigger", &AnimStateMachine::setTriggerOp)
        .method("ResetTrigger", &AnimStateMachine::resetTriggerOp)
        .method("Play", &AnimStateMachine::playOp)
        .method("CrossFade", &AnimStateMachine::crossFadeOp);
}

std::string AnimStateMachine::who() const {
    return "AnimStateMachine on '" + object().name() + "'";
}

// -- Parameters -------------------------------------------------------------------------------

int AnimStateMachine::lookup(std::string_view name, AnimParameterType type, const char* use) const {
    const AnimController* c = controller_.get();
    // Without a controller the index is -1 as well, so that case shares the warning for an unknown
    // name.
    const int i = c ? c->findParameter(name) : -1;
    if (i < 0) {
        warn_(who() + ": no parameter '" + std::string(name) + "'");
        return -1;
    }
    const AnimParameterType actual = c->parameters[size_t(i)].type;
    // Types must match exactly, with no conversion: `setFloat` on an int parameter warns and
    // changes nothing.
    if (actual != type) {
        warn_(who() + ": " + use + " on parameter '" + std::string(name) + "', which is " +
              (actual == AnimParameterType::Int ? "an " : "a ") +
              std::string(animParameterTypeName(actual)));
        return -1;
    }
    return i;
}

// Resets first, so that the index found and `params_` belong to the same controller. The pointer
// is good only until the next reset, which refills the vector.
AnimStateMachine::Param* AnimStateMachine::param(std::string_view name, AnimParameterType type,
                                                 const char* use) {
    if (controller_.get() != readyFor_) reset();
    const int i = lookup(name, type, use);
    return i < 0 ? nullptr : &params_[size_t(i)];
}

AnimStateMachine::Param AnimStateMachine::valueOf(int index) const {
    // `index` must come from a successful `lookup`, which also guarantees that there is a
    // controller. Getters are const and cannot reset, hence the second source below.
    if (controller_.get() == readyFor_) return params_[size_t(index)];
    // Not yet created (an inactive object): the controller's defaults are the values.
    const AnimParameter& p = controller_->parameters[size_t(index)];
    return {p.number, p.integer, p.boolean};
}

void AnimStateMachine::setFloat(std::string_view name, float value) {
    if (Param* p = param(name, AnimParameterType::Float, "setFloat")) p->number = value;
}

void AnimStateMachine::setInt(std::string_view name, int value) {
    if (Param* p = param(name, AnimParameterType::Int, "setInt")) p->integer = value;
}

void AnimStateMachine::setBool(std::string_view name, bool value) {
    if (Param* p = param(name, AnimParameterType::Bool, "setBool")) p->boolean = value;
}

// A trigger stays set across frames until a transition that tests it is taken, `resetTrigger` is
// called or the machine resets.
void AnimStateMachine::setTrigger(std::string_view name) {
    if (Param* p = param(name, AnimParameterType::Trigger, "setTrigger")) p->boolean = true;
}

void AnimStateMachine::resetTrigger(std::string_view name) {
    if (Param* p = param(name, AnimParameterType::Trigger, "resetTrigger")) p->boolean = false;
}

float AnimStateMachine::getFloat(std::string_view name) const {
    const int i = lookup(name, AnimParameterType::Float, "getFloat");
    return i < 0 ? 0.0f : valueOf(i).number;
}

int AnimStateMachine::getInt(std::string_view name) const {
    const int i = lookup(name, AnimParameterType::Int, "getInt");
    return i < 0 ? 0 : valueOf(i).integer;
}

bool AnimStateMachine::getBool(std::string_view name) const {
    const int i = lookup(name, AnimParameterType::Bool, "getBool");
    return i >= 0 && valueOf(i).boolean;
}

bool AnimStateMachine::getTrigger(std::string_view name) const {
    const int i = lookup(name, AnimParameterType::Trigger, "getTrigger");
    return i >= 0 && valueOf(i).boolean;
}

// Asks without causing a warning, and without regard to the type.
bool AnimStateMachine::hasParameter(std::string_view name) const {
    return controller_ && controller_->findParameter(name) >= 0;
}

// -- States -----------------------------------------------------------------------------------

void AnimStateMachine::setController(Asset<AnimController> controller) {
    controller_ = std::move(controller);
    // Done even when the same controller is given again, so this call restarts the default state
    // and restores the default values.
    reset();
}

void AnimStateMachine::reset() {
    readyFor_ = controller_.get();
    params_.clear();
    state_ = -1;
    binding_ = {};
    fadeSeconds_ = 0;
    // Counted here as well as in `enter`, so losing the controller during an event also stops the
    // event loop in `advance`.
    ++serial_;
    if (!readyFor_) return;
    for (const AnimParameter& p : readyFor_->parameters)
        params_.push_back({p.number, p.integer, p.boolean});
    enter(readyFor_->defaultState, 0);
}

// `state` must be a valid index into `readyFor_`. Binding comes before the capture because the
// pose is taken through the new binding, which later blends away from it.
void AnimStateMachine::enter(int state, float fadeSeconds) {
    const AnimState& s = readyFor_->states[size_t(state)];
    state_ = state;
    binding_.bind(s.clip.shared(), transform(), warn_, who() + ", state " + s.name);
    // A state without a clip has nothing to fade towards, and a negative time counts as an
    // immediate switch.
    fadeSeconds_ = s.clip ? std::max(0.0f, fadeSeconds) : 0.0f;
    fadeElapsed_ = 0;
    if (fadeSeconds_ > 0) binding_.capture(fadeFrom_);
    clipTime_ = 0;
    stateTime_ = 0;
    fresh_ = true;
    ++serial_;
}

// Ignores conditions and leaves triggers set. Unlike an anyState transition it may name the
// current state, which then starts again from time 0.
bool AnimStateMachine::crossFade(std::string_view state, float seconds) {
    if (controller_.get() != readyFor_) reset();
    const int i = readyFor_ ? readyFor_->findState(state) : -1;
    if (i < 0) {
        warn_(who() + ": no state '" + std::string(state) + "'");
        return false;
    }
    enter(i, seconds);
    return true;
}

bool AnimStateMachine::play(std::string_view state) { return crossFade(state, 0); }

const std::string& AnimStateMachine::currentStateName() const {
    // Gives the returned reference something lasting to refer to when there is no current state.
    static const std::string none;
    return readyFor_ && state_ >= 0 ? readyFor_->states[size_t(state_)].name : none;
}

bool AnimStateMachine::holds(const AnimTransition& t) const {
    if (t.exitTime) {
        const Clip* clip = readyFor_->states[size_t(state_)].clip.get();
        // `stateTime_` is only added to while a state lasts, so exit times above 1 work: with a 2
        // second clip and exitTime 1.5 the transition is held back until 3 seconds have been
        // played.
        if (!clip || stateTime_ + kTimeTolerance < double(*t.exitTime) * clip->length) return false;
    }
    // One failed condition is enough to refuse; with an empty list the exit time alone has
    // decided.
    for (const AnimCondition& c : t.conditions) {
        const Param& p = params_[size_t(c.parameter)];
        const bool isInt =
            readyFor_->parameters[size_t(c.parameter)].type == AnimParameterType::Int;
        const float number = isInt ? float(p.integer) : p.number;
        bool ok = false;
        switch (c.mode) {
        case AnimConditionMode::Greater: ok = number > c.value; break;
        case AnimConditionMode::Less: ok = number < c.value; break;
        case AnimConditionMode::Equals: ok = p.integer == c.integer; break;
        case AnimConditionMode::NotEquals: ok = p.integer != c.integer; break;
        case AnimConditionMode::If:
        case AnimConditionMode::Trigger: ok = p.boolean; break;
        case AnimConditionMode::IfNot: ok = !p.boolean; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears only the triggers this transition tests, so others stay pending for later frames. `t`
// must belong to a controller that is kept alive, as `advance` does with `keep`.
void AnimStateMachine::takeTransition(const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        if (c.mode == AnimConditionMode::Trigger) params_[size_t(c.parameter)].boolean = false;
    enter(t.to, t.duration);
}

// -- Frame ------------------------------------------------------------------------------------

void AnimStateMachine::advance(float seconds) {
    if (controller_.get() != readyFor_) reset();
    Ref<AnimStateMachine> self(this);
    if (readyFor_) {
        // An event may replace the controller; the one being run stays alive until it is done.
        const std::shared_ptr<const AnimController> keep = controller_.shared();
        const AnimTransition* taken = nullptr;
        for (const AnimTransition& t : keep->anyState)
            if (t.to != state_ && holds(t)) {
                taken = &t;
                break;
            }
        if (!taken)
            for (const AnimTransition& t : keep->states[size_t(state_)].transitions)
                if (holds(t)) {
                    taken = &t;
                    break;
                }
        // Happens before the clocks move, so the new state is played for this whole frame, at its
        // own speed.
        if (taken) takeTransition(*taken);

        const float scaled = seconds * std::max(0.0f, speed);
        // With a 0.02 s frame, machine speed 2 and state speed 0.5, `scaled` is 0.04 and `delta`
        // 0.02. The fade below runs on `scaled`, so a slow state does not stretch its cross-fade.
        const float delta = scaled * keep->states[size_t(state_)].speed;
        stateTime_ += delta;
        if (const Clip* clip = binding_.clip()) {
            passed_.clear();
            const anim_detail::PlayheadStep step =
                anim_detail::stepPlayhead(*clip, clipTime_, delta, fresh_, passed_);
            clipTime_ = step.time;
            fresh_ = false;
            // Noted after any transition of this frame, so a later difference can only come from
            // code called below.
            const unsigned serial = serial_;
            if (fadeSeconds_ > 0) {
                fadeElapsed_ += scaled;
                // Ending the fade here keeps the blend weight below 1: a 0.25 s fade gives 0.4
                // after 0.1 s, and from 0.25 s on the clip is applied alone.
                if (fadeElapsed_ >= fadeSeconds_) fadeSeconds_ = 0;
            }
            if (fadeSeconds_ > 0)
                binding_.applyBlend(fadeFrom_, clipTime_, fadeElapsed_ / fadeSeconds_);
            else binding_.apply(clipTime_);
            if (!self) return;
            // Copied out: a call may enter another state. `keep` holds every state's clip.
            const std::vector<const ClipEvent*> passed = passed_;
            for (const ClipEvent* event : passed) {
                anim_detail::callEvent(*this, *event, clip->name, warn_);
                if (!self) return;
                // The remaining events belong to a playback that has been left. Comparing serials
                // instead of state indices also notices a state that was entered again.
                if (serial_ != serial) break;
            }
        }
        fresh_ = false;
    }
    // Runs after posing, so that the bone turns from its animated rotation, and also when there is
    // no controller.
    askLookAt();
    if (!self) return;
    turnLookBone();
}

// -- Look-at ----------------------------------------------------------------------------------

void AnimStateMachine::setLookAtWeight(float weight, float bodyWeight, float headWeight,
                                       float eyesWeight, float clampWeight) {
    lookAt_.weight = clamp01(weight);
    lookAt_.bodyWeight = clamp01(bodyWeight);
    lookAt_.headWeight = clamp01(headWeight);
    lookAt_.eyesWeight = clamp01(eyesWeight);
    lookAt_.clampWeight = clamp01(clampWeight);
}

void AnimStateMachine::setLookAtPosition(Vec3 worldPoint) { lookAt_.position = worldPoint; }

void AnimStateMachine::askLookAt() {
    // Settings last for one frame: a component that wants the look to continue must set it again
    // in each `onLookAt`.
    lookAt_ = {};
    asked_.clear();
    // Collected before any hook runs, since a hook may add or remove components and upset a loop
    // over the live list. One destroyed meanwhile is skipped when its Ref yields null.
    for (const auto& c : object().components())
        if (c.get() != this && c->isActiveAndEnabled()) asked_.emplace_back(c.get());
    Ref<AnimStateMachine> self(this);
    // By index, checking this machine is still there before each step: a hook may destroy it.
    for (size_t i = 0; i < asked_.size(); ++i) {
        if (Component* component = asked_[i].get()) component->onLookAt(*this);
        if (!self) return;
    }
}

void AnimStateMachine::turnLookBone() {
    if (lookBone.empty()) return;
    // Searches again when the name has changed or the bone is gone; the saved rotation belonged to
    // the earlier bone, so it must not be restored on the new one.
    if (!lookBoneTarget_ || lookBoneFound_ != lookBone) {
        lookBoneTarget_ = transform().find(lookBone);
        lookBoneFound_ = lookBone;
        lookTurned_ = false;
        if (!lookBoneTarget_) {
            warn_(who() + ": lookBone '" + lookBone + "' names no child of '" + object().name() +
                  "'");
            return;
        }
    }
    Transform& bone = *lookBoneTarget_;
    // Undoes last frame's turn, unless something has written the bone since, in which case the new
    // pose stands. Otherwise turns would add up on a bone the clip does not move: for a target 40
    // degrees away at weight 0.5, 20 degrees would become 30 on the next frame.
    if (lookTurned_ && bone.changeCount() == lookChanges_) bone.setLocalRotation(lookBase_);
    lookTurned_ = false;
    const float weight = lookAt_.weight * lookAt_.headWeight;
    const Vec3 toTarget = lookAt_.position - bone.position();
    // Comes after the undo, so the bone returns to its base when the weight drops to 0. A target
    // practically at the bone gives no direction to look in.
    if (weight <= 0 || lengthSquared(toTarget) < 1e-10f) return;
    lookBase_ = bone.localRotation();
    bone.setRotation(slerp(bone.rotation(), lookRotation(toTarget), weight));
    // Read after the turn, so that the machine's own write is not taken for someone else's on the
    // next frame.
    lookChanges_ = bone.changeCount();
    lookTurned_ = true;
}

// -- Hooks ---------------------------------------------------------------------------------------

void AnimStateMachine::onCreate() { reset(); }

}  // namespace samerti
