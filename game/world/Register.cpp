#include "game/world/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerWorldTypes() {}

}  // namespace samerti
