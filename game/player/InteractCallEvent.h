#pragma once
// InteractCallEvent: what the interaction ray does on an object that carries it: the event list
// `interactEvent` (a hide place's Interact, a puzzle block's move, anything a level wants). The
// ray invokes the list directly; InteractCall() does the same by name.

#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"

namespace samerti {

template <class T>
class TypeBuilder;

class InteractCallEvent : public Component {
public:
    EventList interactEvent;

    void InteractCall() { interactEvent.invoke(); }

    static void reflect(TypeBuilder<InteractCallEvent>& t);
};

}  // namespace samerti
