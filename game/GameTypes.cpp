#include "game/GameTypes.h"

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
