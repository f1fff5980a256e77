#include "game/forest/Register.h"

#include "engine/scene/Reflect.h"
#include "game/forest/rumahgaib1.h"
#include "game/forest/scranimasi.h"

namespace samerti {

void registerForestTypes() {
    Types::add<rumahgaib1>("rumahgaib1");
    Types::add<scranimasi>("scranimasi");
}

}  // namespace samerti
