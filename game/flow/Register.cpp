#include "game/flow/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerFlowTypes() {}

}  // namespace samerti
