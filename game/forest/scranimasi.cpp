/*
 * Schedules its own object's removal at creation, so its creator need not.
 */
#include "game/forest/scranimasi.h"

#include "engine/scene/World.h"

namespace samerti {

void scranimasi::onCreate() { world().destroy(object(), 1); }

}  // namespace samerti
