#pragma once
// EventList: a configured list of operations of other components, each with its configured
// arguments, called in order (interaction events, trigger events, button clicks, puzzle events).
//
// In a scene file:
//     "onInteract": [
//         {"target": "@door3", "component": "Door", "method": "Open"},
//         {"target": "@lampu", "method": "SetActive", "args": [false]}
//     ]
// Without "component", the operation is one of the object's own: SetActive(bool).
// A call whose target has been destroyed is skipped.

#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Value.h"

namespace samerti {

class Component;
class SceneObject;
struct MethodInfo;

class EventList {
public:
    struct Call {
        Ref<SceneObject> object;   // the target object
        Ref<Component> component;  // the target component; empty for object operations
        const MethodInfo* method = nullptr;
        std::string objectMethod;  // "SetActive" when component is empty
        std::vector<Value> args;
    };

    void invoke() const;
    [[nodiscard]] bool empty() const { return calls.empty(); }
    [[nodiscard]] size_t size() const { return calls.size(); }

    std::vector<Call> calls;
};

// The operations every object offers to event lists, by name.
[[nodiscard]] bool isObjectMethod(std::string_view name, std::vector<ValueKind>* params = nullptr);

}  // namespace samerti
