#pragma once
// TriggerEvents: a one-shot trigger volume. The first time the player (an object tagged
// "Player") enters it, it fires `interactEvent` and is `activated`; later entries and other
// colliders do nothing. A save that records it fired sets `activated` again and calls
// LoadState, which fires `OnSaveEvent` to restore the lasting effects.
//
// Operation by name: LoadState().

#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"

namespace samerti {

template <class T>
class TypeBuilder;

class TriggerEvents : public Component {
public:
    EventList interactEvent;
    bool activated = false;  // saved as the trigger's state
    EventList OnSaveEvent;

    void LoadState();

    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<TriggerEvents>& t);
};

}  // namespace samerti
