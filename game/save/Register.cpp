/*
 * Adds the two save components to the engine's `Types` registry, each under its class name.
 */
#include "game/save/Register.h"

#include "engine/scene/Reflect.h"
#include "game/save/ObjectSaveID.h"
#include "game/save/SaveGameManager.h"

namespace samerti {

void registerSaveTypes() {
    Types::add<ObjectSaveID>("ObjectSaveID");
    Types::add<SaveGameManager>("SaveGameManager");
}

}  // namespace samerti
