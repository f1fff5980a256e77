#pragma once
// DoorSiders: one side of a door, the grab area the interaction ray or the hunting ghost's door
// probe hits. Side 0 is side A; any other id is side B.
//
// Operation by name: InteractWithDoor().

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/world/Door.h"

namespace samerti {

template <class T>
class TypeBuilder;

class DoorSiders : public Component {
public:
    int doorSideID = 0;
    Ref<Door> genDoor;

    void InteractWithDoor();

    static void reflect(TypeBuilder<DoorSiders>& t);
};

}  // namespace samerti
