#include "game/dialogue/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerDialogueTypes() {}

}  // namespace samerti
