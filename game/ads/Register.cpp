#include "game/ads/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerAdsTypes() {}

}  // namespace samerti
