/*
 * Turns the player's entry into and exit from the house's trigger volumes into story steps, with
 * nomor choosing the behaviour. The volumes hold little state themselves: they set flags on the
 * forest controller and the house ghost, which those act on later. The recitation zone raises
 * flags on entry and lowers them on exit, so the two handlers must be changed together. The
 * boundary and the talk point are used once and destroy their own object.
 */
#include "game/forest/batassandra.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/forest/ceweksandra.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilsandra.h"

namespace samerti {

namespace {

void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void batassandra::onTriggerEnter(Collider& other) {
    // A volume already marked for destruction can still report contacts, so it is ignored here.
    if (other.object().name() != "Player" || object().isDestroying()) return;
    switch (nomor) {
    case 1:
        if (sudahaktif) return;
        // A verse still on screen from outside the house is closed before the house ghost appears.
        if (playerhutan) playerhutan->berhentibacaayat();
        sudahaktif = true;
        setActive(objsandra, true);
        setActive(objkunti, true);
        world().destroy(object());
        break;
    case 2:
        if (!kontrolkuntil) return;  // defeated: nothing left to recite against
        // kena2 remembers the first entry for good, so coming back into the zone sets kena again
        // but brings no second scream.
        if (!kontrolkuntil->kena2) {
            kontrolkuntil->kena2 = true;
            kontrolkuntil->kejut();
        }
        kontrolkuntil->kena = true;
        if (playerhutan) {
            // The controller mutes the sound from its next frame on while sedangbaca is set.
            // Clearing kenadamage lets health regenerate, until a touching ghost sets it again.
            playerhutan->sedangbaca = true;
            playerhutan->kenadamage = false;
            playerhutan->nomorayat = 2;
            playerhutan->bacaayat2();
        }
        break;
    case 3:
        setActive(objanimasiklik, true);
        setActive(objklik, true);
        break;
    default: break;
    }
}

void batassandra::onTriggerExit(Collider& other) {
    if (other.object().name() != "Player") return;
    switch (nomor) {
    case 2:
        // Once the ghost is gone the zone is done with: leaving it must not cut short a chasing
        // ghost's verse (the defeat already stopped this recitation).
        if (!kontrolkuntil) return;
        // Undoes the entry: kena and sedangbaca fall and listening stops, but nomor on the
        // controller is kept, so a return resumes at the same verse.
        kontrolkuntil->kena = false;
        if (playerhutan) {
            playerhutan->sedangbaca = false;
            playerhutan->berhentibacaayat();
        }
        break;
    case 3:
        setActive(objanimasiklik, false);
        setActive(objklik, false);
        break;
    default: break;
    }
}

void batassandra::klik() {
    if (playerhutan) {
        // Stopping the timers prevents new ghosts during the talk, and sedangbicara also blocks a
        // timer that is started while it lasts. Both are undone when the girl's conversation is
        // closed.
        playerhutan->stopbuatkunti();
        playerhutan->sedangbicara = true;
    }
    if (objanimasiklik) world().destroy(*objanimasiklik);
    if (kontrolcewek) kontrolcewek->bicara();
    world().destroy(object());
}

std::string batassandra::checkConfiguration() const {
    // The references needed depend on nomor: zone 2 can't work without its ghost, nor zone 3
    // without the girl. The shown and hidden objects may stay unset, since setActive skips them.
    if (nomor < 1 || nomor > 3)
        return "field nomor: 1 (house boundary), 2 (recitation zone) or 3 (talk point)";
    if (std::string problem = requireSet("playerhutan", bool(playerhutan)); !problem.empty())
        return problem;
    if (nomor == 2) return requireSet("kontrolkuntil", bool(kontrolkuntil));
    if (nomor == 3) return requireSet("kontrolcewek", bool(kontrolcewek));
    return "";
}

void batassandra::reflect(TypeBuilder<batassandra>& t) {
    using C = batassandra;
    t.field("objsandra", &C::objsandra)
        .field("objkunti", &C::objkunti)
        .field("objanimasiklik", &C::objanimasiklik)
        .field("objklik", &C::objklik)
        .field("sudahaktif", &C::sudahaktif)
        .field("nomor", &C::nomor)
        .field("kontrolkuntil", &C::kontrolkuntil)
        .field("playerhutan", &C::playerhutan)
        .field("kontrolcewek", &C::kontrolcewek)
        .check(&C::checkConfiguration)
        .method("klik", &C::klik);
}

}  // namespace samerti
