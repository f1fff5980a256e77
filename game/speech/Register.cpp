#include "game/speech/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerSpeechTypes() {}

}  // namespace samerti
