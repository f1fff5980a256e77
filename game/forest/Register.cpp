#include "game/forest/Register.h"

#include "engine/scene/Reflect.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilkejut.h"
#include "game/forest/kuntilkejuthutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/forest/rumahgaib1.h"
#include "game/forest/scranimasi.h"

namespace samerti {

void registerForestTypes() {
    Types::add<kontrolhutan>("kontrolhutan");
    Types::add<kuntilhutan>("kuntilhutan");
    Types::add<kuntilkejut>("kuntilkejut");
    Types::add<kuntilkejuthutan>("kuntilkejuthutan");
    Types::add<kuntilsandra>("kuntilsandra");
    Types::add<rumahgaib1>("rumahgaib1");
    Types::add<scranimasi>("scranimasi");
}

}  // namespace samerti
