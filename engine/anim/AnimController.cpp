/*
 * Turns controller JSON into tables in which conditions and transitions refer to parameters and
 * states by index, so a running machine needs no name search to evaluate them. Reading goes in a
 * fixed order, parameters, state names, state bodies, anyState, defaultState, because each step
 * looks up what earlier ones stored. The helpers stop at the first problem through `fault`,
 * passing along a `where` path for the message, and `fromJson` turns the caught JsonFault into a
 * failed Result.
 */
#include "engine/anim/AnimController.h"

#include <cmath>

#include "engine/anim/JsonRead.h"
#include "engine/scene/SceneFile.h"  // readJsonFile

namespace samerti {

using anim_detail::at;
using anim_detail::fault;

namespace {

struct ModeName {
    const char* name;
    AnimConditionMode mode;
};
// A new mode needs an entry here, its name in the error text of `readCondition`, a case in the
// switch there and one in `AnimStateMachine::holds`.
constexpr ModeName kModes[] = {
    {"greater", AnimConditionMode::Greater}, {"less", AnimConditionMode::Less},
    {"equals", AnimConditionMode::Equals},   {"notEquals", AnimConditionMode::NotEquals},
    {"if", AnimConditionMode::If},           {"ifNot", AnimConditionMode::IfNot},
    {"trigger", AnimConditionMode::Trigger}};

// Fills only the value field that matches the type; the others keep their zeros, as do all three
// when "default" is absent.
AnimParameter readParameter(const nlohmann::json& j, const std::string& where) {
    anim_detail::expectObject(j, where);
    anim_detail::onlyKeys(j, {"name", "type", "default"}, where);
    AnimParameter p;
    p.name = anim_detail::text(anim_detail::member(j, "name", where), where + ".name");
    const std::string type =
        anim_detail::text(anim_detail::member(j, "type", where), where + ".type");
    if (type == "float") p.type = AnimParameterType::Float;
    else if (type == "int") p.type = AnimParameterType::Int;
    else if (type == "bool") p.type = AnimParameterType::Bool;
    else if (type == "trigger") p.type = AnimParameterType::Trigger;
    else fault(at(where + ".type", "expected float, int, bool or trigger, got '" + type + "'"));
    if (!j.contains("default")) return p;
    const auto& d = j["default"];
    const std::string dw = where + ".default";
    switch (p.type) {
    case AnimParameterType::Float: p.number = anim_detail::number(d, dw); break;
    case AnimParameterType::Int:
        // The JSON library stores 3 as an integer and 3.0 as floating point, so 3.0 is refused
        // here instead of being rounded.
        if (!d.is_number_integer()) fault(at(dw, "expected an integer, got " + d.dump()));
        p.integer = d.get<int>();
        break;
    case AnimParameterType::Bool:
    case AnimParameterType::Trigger:
        if (!d.is_boolean()) fault(at(dw, "expected true or false, got " + d.dump()));
        p.boolean = d.get<bool>();
        break;
    }
    return p;
}

// Needs the parameter table of `c` to be complete, since the name is resolved to an index at once.
// It also checks that mode and type suit each other, which lets `AnimStateMachine::holds` compare
// values without checking types for errors.
AnimCondition readCondition(const nlohmann::json& j, const AnimController& c,
                            const std::string& where) {
    anim_detail::expectObject(j, where);
    anim_detail::onlyKeys(j, {"parameter", "mode", "value"}, where);
    AnimCondition condition;
    const std::string name =
        anim_detail::text(anim_detail::member(j, "parameter", where), where + ".parameter");
    condition.parameter = c.findParameter(name);
    if (condition.parameter < 0) fault(at(where, "unknown parameter '" + name + "'"));
    const std::string mode =
        anim_detail::text(anim_detail::member(j, "mode", where), where + ".mode");
    bool known = false;
    for (const ModeName& m : kModes)
        if (mode == m.name) {
            condition.mode = m.mode;
            known = true;
        }
    if (!known)
        fault(at(where + ".mode",
                 "expected greater, less, equals, notEquals, if, ifNot or "
                 "trigger, got '" +
                     mode + "'"));

    const AnimParameterType type = c.parameters[size_t(condition.parameter)].type;
    const std::string typeName(animParameterTypeName(type));
    // Does not return to the switch, because `fault` throws. For a bool called Patrol used with
    // "greater" the text ends "mode greater suits float and int parameters; Patrol is a bool".
    auto unsuited = [&](const char* suits) {
        fault(at(where, "mode " + mode + " suits " + suits + " parameters; " + name + " is " +
                            (type == AnimParameterType::Int ? "an " : "a ") + typeName));
    };
    // Modes that compare return from inside the switch once their value is read; those that break
    // out reach the check below it, which refuses a "value" they would ignore.
    switch (condition.mode) {
    case AnimConditionMode::Greater:
    case AnimConditionMode::Less:
        if (type != AnimParameterType::Float && type != AnimParameterType::Int)
            unsuited("float and int");
        // Read as a float for int parameters too, so a limit between integers works: "greater" 2.5
        // is false at 2 and true at 3.
        condition.value =
            anim_detail::number(anim_detail::member(j, "value", where), where + ".value");
        return condition;
    case AnimConditionMode::Equals:
    case AnimConditionMode::NotEquals: {
        if (type != AnimParameterType::Int) unsuited("int");
        const auto& v = anim_detail::member(j, "value", where);
        if (!v.is_number_integer())
            fault(at(where + ".value", "expected an integer, got " + v.dump()));
        condition.integer = v.get<int>();
        return condition;
    }
    case AnimConditionMode::If:
    case AnimConditionMode::IfNot:
        if (type != AnimParameterType::Bool) unsuited("bool");
        break;
    case AnimConditionMode::Trigger:
        if (type != AnimParameterType::Trigger) unsuited("trigger");
        break;
    }
    if (j.contains("value")) fault(at(where, "mode " + mode + " takes no value"));
    return condition;
}

// `from` is the state that owns the transition, or null for an anyState transition. Its clip must
// already be loaded, since an exitTime is refused for a state without one, and `c` must already
// hold the names of all states.
AnimTransition readTransition(const nlohmann::json& j, const AnimController& c,
                              const AnimState* from, const std::string& where) {
    anim_detail::expectObject(j, where);
    anim_detail::onlyKeys(j, {"to", "conditions", "exitTime", "duration"}, where);
    AnimTransition t;
    const std::string to = anim_detail::text(anim_detail::member(j, "to", where), where + ".to");
    t.to = c.findState(to);
    if (t.to < 0) fault(at(where + ".to", "no state is called '" + to + "'"));
    if (j.contains("conditions")) {
        const auto& list = anim_detail::array(j["conditions"], where + ".conditions");
        for (size_t i = 0; i < list.size(); ++i)
            t.conditions.push_back(
                readCondition(list[i], c, where + ".conditions[" + std::to_string(i) + "]"));
    }
    if (j.contains("exitTime")) {
        if (!from) fault(at(where + ".exitTime", "an anyState transition has no state to exit"));
        if (!from->clip)
            fault(at(where + ".exitTime", "state " + from->name + " has no clip to time"));
        const float exit = anim_detail::number(j["exitTime"], where + ".exitTime");
        // Written as a negation so that NaN, for which each comparison is false, is refused as
        // well.
        if (!(exit >= 0)) fault(at(where + ".exitTime", "expected >= 0"));
        t.exitTime = exit;
    }
    // With neither, `holds` would find nothing to object to and the transition would be taken on
    // the first frame it was tried. An empty "conditions" list counts as having none.
    if (t.conditions.empty() && !t.exitTime)
        fault(at(where, "a transition needs conditions or an exitTime"));
    if (j.contains("duration")) {
        t.duration = anim_detail::number(j["duration"], where + ".duration");
        if (!(t.duration >= 0) || !std::isfinite(t.duration))
            fault(at(where + ".duration", "expected seconds >= 0"));
    }
    return t;
}

}  // namespace

std::string_view animParameterTypeName(AnimParameterType type) {
    switch (type) {
    case AnimParameterType::Float: return "float";
    case AnimParameterType::Int: return "int";
    case AnimParameterType::Bool: return "bool";
    case AnimParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a type is added without a name.
    return "?";
}

// Exact, case-sensitive match. Names are unique after `fromJson`, so the first match is the only
// one; callers must test for -1 before using the result as an index.
int AnimController::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

// The controller is filled through a local pointer, so after a fault the half-built one is simply
// dropped and the caller sees only the message.
Result<std::shared_ptr<const AnimController>> AnimController::fromJson(const nlohmann::json& j,
                                                                       Assets& assets) {
    try {
        anim_detail::expectObject(j, "");
        anim_detail::onlyKeys(j, {"parameters", "defaultState", "states", "anyState"}, "");
        auto c = std::make_shared<AnimController>();
        if (j.contains("parameters")) {
            const auto& list = anim_detail::array(j["parameters"], "parameters");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string where = "parameters[" + std::to_string(i) + "]";
                AnimParameter p = readParameter(list[i], where);
                // Looked up before the parameter is added, otherwise each one would be found as
                // its own duplicate.
                if (c->findParameter(p.name) >= 0)
                    fault(where + ": a parameter called '" + p.name + "' already exists");
                c->parameters.push_back(std::move(p));
            }
        }

        // Names first, so transitions may lead to states written after them.
        const auto& states = anim_detail::array(anim_detail::member(j, "states", ""), "states");
        // `defaultState` starts at 0 and is used as an index when a machine enters its first
        // state, so an empty list must not get through.
        if (states.empty()) fault("states: a controller needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string where = "states[" + std::to_string(i) + "]";
            anim_detail::expectObject(states[i], where);
            anim_detail::onlyKeys(states[i], {"name", "clip", "speed", "transitions"}, where);
            AnimState s;
            s.name =
                anim_detail::text(anim_detail::member(states[i], "name", where), where + ".name");
            if (c->findState(s.name) >= 0)
                fault(where + ": a state called '" + s.name + "' already exists");
            c->states.push_back(std::move(s));
        }
        // The second pass adds no states, so the reference `s` and the address given to
        // `readTransition` stay valid, and index i means the same state in the JSON and in the
        // table.
        for (size_t i = 0; i < states.size(); ++i) {
            const nlohmann::json& js = states[i];
            AnimState& s = c->states[i];
            const std::string where = "state " + s.name;
            // A null "clip" counts as an absent one. The clip comes before the transitions because
            // their exitTime check looks at it.
            if (js.contains("clip") && !js["clip"].is_null()) {
                const std::string path = anim_detail::text(js["clip"], where + ": clip");
                Result<Asset<Clip>> clip = assets.load<Clip>(path);
                if (!clip) fault(where + ": clip: " + clip.error());
                s.clip = std::move(*clip);
            }
            if (js.contains("speed")) {
                s.speed = anim_detail::number(js["speed"], where + ": speed");
                // Zero is allowed and stops the state's clock: an exitTime above 0 is then never
                // reached, while conditions still work.
                if (!(s.speed >= 0) || !std::isfinite(s.speed))
                    fault(where + ": speed: expected >= 0");
            }
            if (js.contains("transitions")) {
                const auto& list = anim_detail::array(js["transitions"], where + ": transitions");
                for (size_t t = 0; t < list.size(); ++t)
                    s.transitions.push_back(readTransition(
                        list[t], *c, &s, where + ": transitions[" + std::to_string(t) + "]"));
            }
        }
        if (j.contains("anyState")) {
            const auto& list = anim_detail::array(j["anyState"], "anyState");
            for (size_t t = 0; t < list.size(); ++t)
                c->anyState.push_back(
                    readTransition(list[t], *c, nullptr, "anyState[" + std::to_string(t) + "]"));
        }
        // When absent the index stays 0, the first state in the file.
        if (j.contains("defaultState")) {
            const std::string name = anim_detail::text(j["defaultState"], "defaultState");
            c->defaultState = c->findState(name);
            if (c->defaultState < 0) fault("defaultState: no state is called '" + name + "'");
        }
        // Const from here on, because machines sharing the controller keep pointers and indices
        // into its tables.
        return std::shared_ptr<const AnimController>(std::move(c));
    } catch (const anim_detail::JsonFault& f) {
        return fail(f.message);
    }
}

// Clips named by a controller are loaded through the same `assets` as the controller itself. A
// file that cannot be read passes its own error on unchanged.
void registerAnimControllerLoader(Assets& assets) {
    // The loader lives inside `assets`, so the reference it keeps cannot outlive it.
    assets.setLoader<AnimController>([&assets](const std::filesystem::path& file)
                                         -> Result<std::shared_ptr<const AnimController>> {
        auto json = readJsonFile(file);
        if (!json) return json.failure();
        return AnimController::fromJson(**json, assets);
    });
}

}  // namespace samerti
