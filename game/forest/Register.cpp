/*
 * Ties the forest component classes to the names under which scene data, event lists and delayed
 * calls find them. The registration is one flat list with no state of its own, run through a
 * single function.
 */
#include "game/forest/Register.h"

#include "engine/scene/Reflect.h"
#include "game/forest/batassandra.h"
#include "game/forest/cewekanimasihutan.h"
#include "game/forest/cewekanimasirumah.h"
#include "game/forest/ceweksandra.h"
#include "game/forest/efektamat.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilkejut.h"
#include "game/forest/kuntilkejuthutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/forest/orangmuslim.h"
#include "game/forest/pocongkejut.h"
#include "game/forest/rumahgaib1.h"
#include "game/forest/scranimasi.h"
#include "game/forest/scrcewektamat.h"
#include "game/forest/scrkuburan.h"

namespace samerti {

// The string, not the C++ class name, is what stored scenes refer to, so renaming a class must
// leave its string unchanged. A new component of this folder needs its header included above and a
// line here; the lines don't depend on each other's order.
void registerForestTypes() {
    Types::add<batassandra>("batassandra");
    Types::add<cewekanimasihutan>("cewekanimasihutan");
    Types::add<cewekanimasirumah>("cewekanimasirumah");
    Types::add<ceweksandra>("ceweksandra");
    Types::add<efektamat>("efektamat");
    Types::add<orangmuslim>("orangmuslim");
    Types::add<pocongkejut>("pocongkejut");
    Types::add<scrcewektamat>("scrcewektamat");
    Types::add<scrkuburan>("scrkuburan");
    Types::add<kontrolhutan>("kontrolhutan");
    Types::add<kuntilhutan>("kuntilhutan");
    Types::add<kuntilkejut>("kuntilkejut");
    Types::add<kuntilkejuthutan>("kuntilkejuthutan");
    Types::add<kuntilsandra>("kuntilsandra");
    Types::add<rumahgaib1>("rumahgaib1");
    Types::add<scranimasi>("scranimasi");
}

}  // namespace samerti
