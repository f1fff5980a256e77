#pragma once
// AnimController: the states, parameters and transitions an AnimStateMachine runs, loaded from
// an asset file (by convention assets/controllers/NAME.json). Shared and immutable; each machine
// keeps its own parameter values and current state.
//
//     {
//       "parameters": [
//         {"name": "Magnitude", "type": "float", "default": 0},
//         {"name": "Patrol", "type": "bool"},
//         {"name": "HitID", "type": "int"},
//         {"name": "HitPlayer", "type": "trigger"}
//       ],
//       "defaultState": "idle",                 // optional: the first state otherwise
//       "states": [
//         {"name": "idle", "clip": "clips/hantu/idle.json",
//          "transitions": [{"to": "walk", "duration": 0.25, "conditions": [
//              {"parameter": "Magnitude", "mode": "greater", "value": 0.1}]}]},
//         {"name": "walk", "clip": "clips/hantu/walk.json", "speed": 1,
//          "transitions": [{"to": "idle", "duration": 0.25, "conditions": [
//              {"parameter": "Magnitude", "mode": "less", "value": 0.1}]}]},
//         {"name": "attack", "clip": "clips/hantu/attack.json",
//          "transitions": [{"to": "idle", "exitTime": 1}]}
//       ],
//       "anyState": [
//         {"to": "attack", "conditions": [{"parameter": "HitPlayer", "mode": "trigger"},
//                                         {"parameter": "HitID", "mode": "equals", "value": 0}]}
//       ]
//     }
//
// Parameters: "float", "int", "bool" or "trigger" (a bool that a transition using it clears), with
// an optional "default" of the matching kind (0 / false otherwise). Names are unique.
//
// States: a unique "name", an optional "clip" (asset path; a state without one leaves the pose
// alone), an optional "speed" (>= 0, default 1) and its "transitions".
//
// Conditions, all of which must hold for a transition:
//   greater, less      float or int parameter against "value" (strict)
//   equals, notEquals  int parameter against an integer "value"
//   if, ifNot          bool parameter true / false
//   trigger            trigger parameter set
//
// A transition names its target "to" and needs conditions, an "exitTime" or both. exitTime
// (>= 0) is in lengths of the state's clip: the transition may be taken once the state has
// played exitTime times its clip's length (1: the clip played through once). "duration"
// (seconds, >= 0, default 0) cross-fades from the pose the object has when the transition is
// taken to the new state's clip; 0 switches at once.
//
// "anyState" transitions are tried first, from whatever state is current, except that one never
// re-enters the state that is current; then the current state's own, in file order. The first
// whose conditions hold is taken, at most one per frame.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Clip.h"
#include "engine/core/Result.h"
#include "engine/scene/Assets.h"

namespace samerti {

enum class AnimParameterType { Float, Int, Bool, Trigger };

[[nodiscard]] std::string_view animParameterTypeName(AnimParameterType type);  // "float", ...

struct AnimParameter {
    std::string name;
    AnimParameterType type = AnimParameterType::Float;
    // The default, in the field that matches the type (bool and trigger use `boolean`).
    float number = 0;
    int integer = 0;
    bool boolean = false;
};

enum class AnimConditionMode { Greater, Less, Equals, NotEquals, If, IfNot, Trigger };

struct AnimCondition {
    int parameter = 0;  // index into AnimController::parameters
    AnimConditionMode mode = AnimConditionMode::If;
    float value = 0;  // greater and less
    int integer = 0;  // equals and notEquals
};

struct AnimTransition {
    int to = 0;  // index into AnimController::states
    std::vector<AnimCondition> conditions;
    std::optional<float> exitTime;  // in lengths of the state's clip
    float duration = 0;             // cross-fade seconds
};

struct AnimState {
    std::string name;
    Asset<Clip> clip;  // empty: the state animates nothing
    float speed = 1;
    std::vector<AnimTransition> transitions;
};

struct AnimController {
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;  // at least one
    std::vector<AnimTransition> anyState;
    int defaultState = 0;

    // Index of the state or parameter called `name`, or -1.
    [[nodiscard]] int findState(std::string_view name) const;
    [[nodiscard]] int findParameter(std::string_view name) const;

    // Reads a controller, loading its clips through `assets`; a failure names the fault
    // ("state walk: clip: asset clips/walk.json: no such file").
    [[nodiscard]] static Result<std::shared_ptr<const AnimController>> fromJson(
        const nlohmann::json& j, Assets& assets);
};

// Makes `assets` able to load controllers (done by the Animation service).
void registerAnimControllerLoader(Assets& assets);

}  // namespace samerti
