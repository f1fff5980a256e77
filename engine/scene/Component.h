#pragma once
// Component: a behaviour attached to a scene object. All game logic is components.
//
// Contents: lifecycle hooks, timed routines and delayed calls, access to the object and world.
//
// Lifecycle, in the order the hooks run for one component:
//   onCreate      once, when the component first exists on an object that is active in the
//                 hierarchy: at add(), after a scene or template has set every field and
//                 resolved every reference, or when an inactive object is first activated.
//   onEnable      right after onCreate, and each time the component becomes active and enabled.
//   onStart       once, before the component's first onPhysicsStep or onFrame, whichever comes
//                 first (never within the same frame step that created it).
//   onPhysicsStep every physics step while active and enabled (step 2 of a frame).
//   onFrame       every frame while active and enabled (step 3 of a frame).
//   onTrigger...  trigger contacts, reported by physics after each step.
//   onLookAt      when a state machine on this object asks where to look (animation).
//   onDisable     each time it stops being active and enabled, and before onDestroy.
//   onDestroy     once, when it goes, if onCreate ran.
// A hook a component does not override costs nothing per frame: only components that override
// onFrame or onPhysicsStep are walked.
//
// Timed routines and delayed calls count game time unless asked for real time; a time scale of 0
// holds them. They end with their object; routines also end when their object is deactivated.
// Due ones resume in step 4 of a frame in the order they were scheduled.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Value.h"

namespace samerti {

class AnimStateMachine;
class Collider;
class SceneObject;
class Transform;
class TypeInfo;
class World;

class Component : public detail::Handled {
public:
    Component() = default;
    virtual ~Component() = default;

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;
    [[nodiscard]] const TypeInfo& type() const { return *type_; }

    // The enabled flag; a disabled component keeps its routines but gets no per-frame hooks.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const;

    // -- Hooks (called by the engine; see the order above) --
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onLookAt(AnimStateMachine& machine) {}
    virtual void onDestroy() {}

    // -- Timed routines --
    // Starts `routine` under `name`; it runs at once up to its first wait. Refused, with a
    // warning, while the object is inactive. Several routines may share a name.
    void startRoutine(std::string_view name, Routine routine);
    // Stops every running routine of this component started under `name`.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    [[nodiscard]] bool isRoutineRunning(std::string_view name) const;

    // -- Delayed calls of this component's own operations, by their registered name --
    // Calls operation `method` after `seconds` of game time, with `args` (which must match its
    // parameters: callLater("CallEnemy", 2, {Vec3{0, 0, 5}})).
    void callLater(std::string_view method, float seconds, std::vector<Value> args = {});
    // Cancels every pending call of `method`.
    void cancelCalls(std::string_view method);
    void cancelAllCalls();
    [[nodiscard]] bool isCallPending(std::string_view method) const;

private:
    friend class SceneObject;
    friend class World;
    friend class SceneBuilder;
    friend class LiveComponents;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;        // onCreate ran
    bool started_ = false;        // onStart ran
    bool live_ = false;           // counted as active and enabled (onEnable ran without onDisable)
    bool destroying_ = false;     // marked to go at the end of the frame
    int hookSlot_[2] = {-1, -1};  // places in the world's frame and physics walks
    int liveSlot_ = -1;           // place in the world's live components of its type
};

}  // namespace samerti
