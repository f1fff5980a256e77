#include "game/world/Register.h"

#include "engine/scene/Reflect.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"

namespace samerti {

void registerWorldTypes() {
    Types::add<Item>("Item");
    Types::add<Inventory>("Inventory");
}

}  // namespace samerti
