/*
 * Exposes the event list and its trigger by name, so a level can refer to them.
 */
#include "game/player/InteractCallEvent.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void InteractCallEvent::reflect(TypeBuilder<InteractCallEvent>& t) {
    t.field("interactEvent", &InteractCallEvent::interactEvent)
        .method("InteractCall", &InteractCallEvent::InteractCall);
}

}  // namespace samerti
