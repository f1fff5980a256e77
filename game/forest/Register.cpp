#include "game/forest/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerForestTypes() {}

}  // namespace samerti
