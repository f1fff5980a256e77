/*
 * Passes an interaction with one side of a door on to the door, adding the side's id so that the
 * door can choose its opening clip.
 */
#include "game/world/DoorSiders.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void DoorSiders::InteractWithDoor() {
    if (genDoor) genDoor->InteractDoor(doorSideID);
}

void DoorSiders::reflect(TypeBuilder<DoorSiders>& t) {
    t.field("doorSideID", &DoorSiders::doorSideID)
        .field("genDoor", &DoorSiders::genDoor)
        .check([](const DoorSiders& s) { return requireSet("genDoor", bool(s.genDoor)); })
        .method("InteractWithDoor", &DoorSiders::InteractWithDoor);
}

}  // namespace samerti
