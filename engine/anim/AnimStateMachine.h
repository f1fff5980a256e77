#pragma once
// AnimStateMachine: runs an AnimController (AnimController.h) on its object: named parameters
// that game code sets, states that each play a clip on the object and its children, transitions
// between them, and look-at targets for a head.
//
// In a scene file:
//     {"type": "AnimStateMachine", "controller": "controllers/kuntilanak.json",
//      "lookBone": "Badan/Kepala", "speed": 1}
//
// Contents: parameters, states, look-at, configuration.
//
// Each frame, in step 5 (the Animation service; a time scale of 0 holds everything):
//   1. the first transition whose conditions hold is taken (see AnimController.h), clearing the
//      triggers its conditions name; the new state starts at its clip's beginning;
//   2. the current state's clip advances by the frame's game time times `speed` times the
//      state's speed and sets its pose, cross-fading from the pose at the transition while a
//      transition's duration runs; its events fire as a ClipPlayer's do;
//   3. the look-at weights are cleared and every active, enabled component of the object gets
//      onLookAt(*this), where it may set weights and a position for this frame; then the look
//      bone's forward (+Z) axis turns toward the position by weight * headWeight (a slerp of its
//      world rotation from the pose toward looking straight at the point). The turn is undone
//      before the next frame's look when nothing else has set the bone since, so a head no clip
//      animates returns to its pose once the weight is 0.
// A state's clip plays as a ClipPlayer plays it: a looping clip wraps, a non-looping one holds
// its last frame while the state lasts.
//
// Parameters are named as in the controller. Using a name the controller does not have, or one
// of another kind (setFloat on an int), does nothing and logs one warning per name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/anim/ClipBinding.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class AnimStateMachine : public Component {
public:
    // -- Parameters --
    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    // Sets a trigger; it stays set until a transition that needs it is taken or it is reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    // Unknown names read 0 / false (with the warning).
    [[nodiscard]] float getFloat(std::string_view name) const;
    [[nodiscard]] int getInt(std::string_view name) const;
    [[nodiscard]] bool getBool(std::string_view name) const;     // bool parameters
    [[nodiscard]] bool getTrigger(std::string_view name) const;  // set and not yet used
    [[nodiscard]] bool hasParameter(std::string_view name) const;

    // -- States --
    // Switches to the state called `name` at once, at its clip's beginning (also when it is the
    // current state); false, with one warning per name, if there is none.
    bool play(std::string_view state);
    // The same, cross-fading over `seconds` (>= 0) from the present pose.
    bool crossFade(std::string_view state, float seconds);
    // "" while there is no controller.
    [[nodiscard]] const std::string& currentStateName() const;
    // Seconds the current state has played (at its speed), counting every lap.
    [[nodiscard]] float stateTime() const { return float(stateTime_); }
    // A cross-fade into the current state is under way.
    [[nodiscard]] bool isInTransition() const { return fadeSeconds_ > 0; }

    // -- Look-at (set from onLookAt; they last one frame) --
    struct LookAt {
        float weight = 0;       // overall, 0 to 1
        float bodyWeight = 0;   // kept for callers; the machine drives no body bone
        float headWeight = 0;   // share of the head turn, 0 to 1
        float eyesWeight = 0;   // kept for callers; the figures have no eye bones
        float clampWeight = 0;  // kept for callers; the head turn is not limited
        Vec3 position;          // world point to look at
    };
    // Weights in [0, 1] (clamped). The defaults are the usual head-only look.
    void setLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1,
                         float eyesWeight = 0, float clampWeight = 0.5f);
    void setLookAtPosition(Vec3 worldPoint);
    [[nodiscard]] const LookAt& lookAt() const { return lookAt_; }

    // -- Configuration --
    // Replaces the controller: parameters go back to their defaults and the default state
    // starts. Scene files set the field "controller".
    void setController(Asset<AnimController> controller);
    [[nodiscard]] const Asset<AnimController>& controller() const { return controller_; }
    // Path of the child turned toward the look-at position ("Badan/Kepala"); "" for none.
    std::string lookBone;
    float speed = 1;  // multiplies every state's speed; >= 0 (below counts as 0)

    // -- Hooks --
    void onCreate() override;

    static void reflect(TypeBuilder<AnimStateMachine>& t);

private:
    friend class Animation;
    struct Param {
        float number = 0;
        int integer = 0;
        bool boolean = false;
    };

    // Step 5 (called by Animation).
    void advance(float seconds);
    void reset();
    // The parameter called `name` of `type`, or nullptr after the warning.
    [[nodiscard]] Param* param(std::string_view name, AnimParameterType type, const char* use);
    [[nodiscard]] bool holds(const AnimTransition& t) const;
    void enter(int state, float fadeSeconds);
    void takeTransition(const AnimTransition& t);
    void askLookAt();
    void turnLookBone();
    [[nodiscard]] Param valueOf(int index) const;
    [[nodiscard]] int lookup(std::string_view name, AnimParameterType type, const char* use) const;
    [[nodiscard]] std::string who() const;
    // Reflected operations.
    void setFloatOp(const std::string& n, float v) { setFloat(n, v); }
    void setIntOp(const std::string& n, int v) { setInt(n, v); }
    void setBoolOp(const std::string& n, bool v) { setBool(n, v); }
    void setTriggerOp(const std::string& n) { setTrigger(n); }
    void resetTriggerOp(const std::string& n) { resetTrigger(n); }
    void playOp(const std::string& s) { play(s); }
    void crossFadeOp(const std::string& s, float seconds) { crossFade(s, seconds); }

    Asset<AnimController> controller_;
    const AnimController* readyFor_ = nullptr;  // the controller the values below belong to
    std::vector<Param> params_;
    int state_ = -1;
    anim_detail::ClipBinding binding_;
    float clipTime_ = 0;    // playhead in the state's clip
    double stateTime_ = 0;  // total, for exit times
    bool fresh_ = false;
    unsigned serial_ = 0;    // counts state entries
    float fadeSeconds_ = 0;  // length of the cross-fade under way; 0 for none
    float fadeElapsed_ = 0;
    anim_detail::Pose fadeFrom_;
    std::vector<const ClipEvent*> passed_;
    LookAt lookAt_;
    std::vector<Ref<Component>> asked_;  // the components asked for look-at this frame
    // The look bone's rotation before this machine turned it, and the change count right after,
    // so the turn is undone next frame when nothing else has set the bone since.
    Quat lookBase_;
    unsigned lookChanges_ = 0;
    bool lookTurned_ = false;
    Ref<Transform> lookBoneTarget_;
    std::string lookBoneFound_;  // the path lookBoneTarget_ was found by
    mutable anim_detail::WarnOnce warn_;
};

}  // namespace samerti
