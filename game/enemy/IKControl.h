#pragma once
// IKControl: turns the hunting ghost's head toward `lookObj` while `ikActive` is raised (the
// enemy raises it for an attack on a bed). It answers its state machine's look-at request.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

class AnimStateMachine;
template <class T>
class TypeBuilder;

class IKControl : public Component {
public:
    Ref<AnimStateMachine> animator;  // of its own object, fetched before its first frame
    bool ikActive = false;           // the head is to look at lookObj
    Ref<SceneObject> lookObj;        // the look target

    void onStart() override;
    void onLookAt(AnimStateMachine& machine) override;

    static void reflect(TypeBuilder<IKControl>& t);
};

}  // namespace samerti
