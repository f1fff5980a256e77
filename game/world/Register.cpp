/*
 * Enters each component type in the type registry under a string equal to its class name.
 */
#include "game/world/Register.h"

#include "engine/scene/Reflect.h"
#include "game/world/Door.h"
#include "game/world/DoorSiders.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "game/world/ItemsDatabase.h"
#include "game/world/Lock.h"
#include "game/world/Puzzle.h"
#include "game/world/PuzzleBlock.h"
#include "game/world/TriggerEvents.h"

namespace samerti {

void registerWorldTypes() {
    // The string is separate from the C++ name, so renaming a class leaves its registered name
    // unchanged until the string is edited too.
    Types::add<Item>("Item");
    Types::add<ItemsDatabase>("ItemsDatabase");
    Types::add<Inventory>("Inventory");
    Types::add<Door>("Door");
    Types::add<DoorSiders>("DoorSiders");
    Types::add<Lock>("Lock");
    Types::add<Puzzle>("Puzzle");
    Types::add<PuzzleBlock>("PuzzleBlock");
    Types::add<TriggerEvents>("TriggerEvents");
}

}  // namespace samerti
