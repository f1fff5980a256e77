#include "game/world/Register.h"

#include "engine/scene/Reflect.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "game/world/ItemsDatabase.h"

namespace samerti {

void registerWorldTypes() {
    Types::add<Item>("Item");
    Types::add<ItemsDatabase>("ItemsDatabase");
    Types::add<Inventory>("Inventory");
}

}  // namespace samerti
