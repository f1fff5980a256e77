/*
 * Starts one wait when the component starts and, once it ends, destroys the whole object, this
 * component included.
 */
#include "game/flow/DestroyDelay.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void DestroyDelay::reflect(TypeBuilder<DestroyDelay>& t) {
    t.field("destroyDelay", &DestroyDelay::destroyDelay);
}

void DestroyDelay::onStart() { startRoutine("hapus", hapus()); }

Routine DestroyDelay::hapus() {
    co_await seconds(destroyDelay);
    world().destroy(object());
}

}  // namespace samerti
