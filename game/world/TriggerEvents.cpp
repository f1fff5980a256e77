/*
 * Fires one event list on the player's first entry and another on load, both governed by
 * `activated`.
 */
#include "game/world/TriggerEvents.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

namespace samerti {

void TriggerEvents::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player") || activated) return;
    // Invoked while `activated` is still false, so a LoadState call made during it fires nothing.
    interactEvent.invoke();
    activated = true;
}

void TriggerEvents::LoadState() {
    if (activated) OnSaveEvent.invoke();
}

void TriggerEvents::reflect(TypeBuilder<TriggerEvents>& t) {
    t.field("interactEvent", &TriggerEvents::interactEvent)
        .field("activated", &TriggerEvents::activated)
        .field("OnSaveEvent", &TriggerEvents::OnSaveEvent)
        .method("LoadState", &TriggerEvents::LoadState);
}

}  // namespace samerti
