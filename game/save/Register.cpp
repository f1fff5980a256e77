#include "game/save/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerSaveTypes() {}

}  // namespace samerti
