/*
 * Adds the flow components to the type registry, pairing each class with a string name. Scene
 * files refer to that string, so changing one breaks existing scenes even though the code still
 * compiles.
 */
#include "game/flow/Register.h"

#include "engine/scene/Reflect.h"
#include "game/flow/DestroyDelay.h"
#include "game/flow/GameControll.h"
#include "game/flow/MainMenu.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/scrinitialize.h"
#include "game/flow/scrkontrolbg.h"
#include "game/flow/scrlevel.h"

namespace samerti {

void registerFlowTypes() {
    Types::add<GameControll>("GameControll");
    Types::add<scrinitialize>("scrinitialize");
    Types::add<SceneLoader>("SceneLoader");
    Types::add<scrkontrolbg>("scrkontrolbg");
    Types::add<DestroyDelay>("DestroyDelay");
    Types::add<MainMenu>("MainMenu");
    Types::add<scrlevel>("scrlevel");
}

}  // namespace samerti
