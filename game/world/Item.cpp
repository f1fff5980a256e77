#include "game/world/Item.h"

#include "engine/physics/Body.h"
#include "engine/scene/Reflect.h"

namespace samerti {

std::string Item::checkConfiguration() const {
    // Picking up turns the body kinematic; dropping hands it back to the simulation.
    return object().tryGet<Body>() ? "" : "the object needs a Body to be picked up and dropped";
}

void Item::reflect(TypeBuilder<Item>& t) {
    t.field("itemID", &Item::itemID)
        .field("itemName", &Item::itemName)
        .field("pickupSound", &Item::pickupSound);
}

}  // namespace samerti
