/*
 * Adds seven component types to the engine's `Types` registry in one call, each under a string key
 * spelled like its class. The key is a separate literal, so renaming a class leaves it unchanged
 * unless it is edited too.
 */
#include "game/player/Register.h"

#include "engine/scene/Reflect.h"
#include "game/player/ButtonControll.h"
#include "game/player/CollideEvent.h"
#include "game/player/InputManager.h"
#include "game/player/Interact.h"
#include "game/player/InteractCallEvent.h"
#include "game/player/JoystickControll.h"
#include "game/player/PlayerController.h"

namespace samerti {

// No type is created here; the call only makes the classes known by key.
void registerPlayerTypes() {
    Types::add<PlayerController>("PlayerController");
    Types::add<InputManager>("InputManager");
    Types::add<JoystickControll>("JoystickControll");
    Types::add<ButtonControll>("ButtonControll");
    Types::add<Interact>("Interact");
    Types::add<InteractCallEvent>("InteractCallEvent");
    Types::add<CollideEvent>("CollideEvent");
}

}  // namespace samerti
