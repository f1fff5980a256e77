/*
 * Runs the start-up sequence as a single routine that suspends between steps, so the game keeps
 * running meanwhile.
 */
#include "game/flow/scrinitialize.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void scrinitialize::reflect(TypeBuilder<scrinitialize>& t) {
    t.field("objgelap", &scrinitialize::objgelap);
}

void scrinitialize::onStart() { startRoutine("mulai", mulai()); }

Routine scrinitialize::mulai() {
    co_await seconds(5);
    // Without an overlay the timing stays the same.
    if (objgelap) objgelap->setActive(false);
    co_await seconds(1);
    world().scenes().load("MainMenu");
}

}  // namespace samerti
