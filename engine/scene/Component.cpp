/*
 * Forwards a component to its object and world, and reports to the world when switching the
 * enabled flag starts or stops it being live.
 */
#include "engine/scene/Component.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation, or on an inactive object, only the flag changes.
    if (!created_ || !object_->activeInHierarchy()) return;
    if (enabled) world().componentBecameLive(*this);
    else world().componentStoppedLive(*this);
}

}  // namespace samerti
