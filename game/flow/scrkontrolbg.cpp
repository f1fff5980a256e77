/*
 * Keeps a single music object alive by comparing each newcomer with the shared instance.
 */
#include "game/flow/scrkontrolbg.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

Ref<scrkontrolbg> scrkontrolbg::instance;

void scrkontrolbg::reflect(TypeBuilder<scrkontrolbg>& t) {
    t.method("hapus", &scrkontrolbg::hapus).method("janganhapus", &scrkontrolbg::janganhapus);
}

void scrkontrolbg::hapus() { world().destroy(object()); }

void scrkontrolbg::janganhapus() {
    // A repeated call from the surviving object itself passes this test, so it does not remove
    // itself.
    if (instance && instance.get() != this) {
        world().destroy(object());
        return;
    }
    instance = this;
    world().keepAcrossLoads(object());
}

}  // namespace samerti
