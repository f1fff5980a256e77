/*
 * Gives the menu scenes one shared volume lookup, including its default.
 */
#include "game/flow/MenuVolume.h"

#include "engine/app/Settings.h"
#include "engine/scene/World.h"

namespace samerti {

float storedVolume(const World& world) { return world.service<Settings>().getFloat("Volume", 1); }

}  // namespace samerti
