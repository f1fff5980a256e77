/*
 * Puts both advert components into the type registry under fixed names.
 */
#include "game/ads/Register.h"

#include "engine/scene/Reflect.h"
#include "game/ads/ads.h"

namespace samerti {

void registerAdsTypes() {
    Types::add<ads>("ads");
    Types::add<adssss>("adssss");
}

}  // namespace samerti
