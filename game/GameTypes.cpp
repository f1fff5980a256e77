#include "game/GameTypes.h"

#include "engine/physics/Layers.h"

#include "game/ads/Register.h"
#include "game/dialogue/Register.h"
#include "game/enemy/Register.h"
#include "game/flow/Register.h"
#include "game/forest/Register.h"
#include "game/player/Register.h"
#include "game/save/Register.h"
#include "game/speech/Register.h"
#include "game/world/Register.h"

namespace samerti {

void registerGameTypes() {
    // Doors have a layer of their own: the navigation surface leaves it out (the ghost walks
    // through doorways and opens what it bumps into), while sight rays still hit closed doors.
    Layers::setName(kDoorLayer, "Door");
    registerAdsTypes();
    registerDialogueTypes();
    registerEnemyTypes();
    registerFlowTypes();
    registerForestTypes();
    registerPlayerTypes();
    registerSaveTypes();
    registerSpeechTypes();
    registerWorldTypes();
}

}  // namespace samerti
