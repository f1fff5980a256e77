#include "game/world/Item.h"

#include "engine/physics/Body.h"
#include "engine/scene/Reflect.h"

namespace samerti {

std::string Item::checkConfiguration() const {
    // Picking up turns the body kinematic; dropping hands it back to the simulation.
    if (object().tryGet<Body>()) return "";
    return "field itemID: item " + std::to_string(itemID) +
           " needs a Body on its object to be picked up and dropped";
}

void Item::reflect(TypeBuilder<Item>& t) {
    t.field("itemID", &Item::itemID)
        .field("itemName", &Item::itemName)
        .field("pickupSound", &Item::pickupSound)
        .check(&Item::checkConfiguration);
}

}  // namespace samerti
