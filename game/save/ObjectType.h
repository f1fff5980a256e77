#pragma once
// ObjectType: which state of a scene object the save file keeps. Stored as an int.
//   item 0          position and rotation
//   door 1          Door.locked, state and locksCount
//   switchable 2    nothing but the object's existence
//   puzzle 3        position and PuzzleBlock.ID
//   locks 4         position, rotation and Lock.isOpen
//   triggerEvent 5  TriggerEvents.activated

#include <array>
#include <utility>

namespace samerti {

enum class ObjectType {
    item = 0,
    door = 1,
    switchable = 2,
    puzzle = 3,
    locks = 4,
    triggerEvent = 5
};

constexpr auto enumEntries(ObjectType) {
    return std::array{std::pair{"item", ObjectType::item},
                      std::pair{"door", ObjectType::door},
                      std::pair{"switchable", ObjectType::switchable},
                      std::pair{"puzzle", ObjectType::puzzle},
                      std::pair{"locks", ObjectType::locks},
                      std::pair{"triggerEvent", ObjectType::triggerEvent}};
}

}  // namespace samerti
