/*
 * Takes the player from the grave's read button to the ending. The trigger handlers show and hide
 * the button, bacadoa puts the controller into the prayer, and selesai closes the prayer and
 * starts the jalantamat routine. The state lives mostly in the kontrolhutan flags, while sudahbaca
 * here keeps the button from returning once the prayer has begun.
 */
#include "game/forest/scrkuburan.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Host.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/scrcewektamat.h"
#include "game/player/PlayerController.h"

namespace samerti {

namespace {

void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void scrkuburan::onTriggerEnter(Collider& other) {
    if (other.object().name() != "Player" || !playerhutan) return;
    // Tested only at this moment: a player already on the grave when a ghost leaves must step off
    // and on again.
    if (!sudahbaca && !playerhutan->objkuntilanak && playerhutan->bacakuburan)
        setActive(objbaca, true);
}

void scrkuburan::onTriggerExit(Collider& other) {
    if (other.object().name() != "Player" || !playerhutan) return;
    // Ignores the ghost, unlike entering, so the button still goes away if one appeared in the
    // meantime.
    if (!sudahbaca && playerhutan->bacakuburan) setActive(objbaca, false);
}

void scrkuburan::bacadoa() {
    if (playerhutan) {
        // Selects recitation 3 at its first step.
        playerhutan->nomor = 1;
        playerhutan->nomorayat = 3;
        playerhutan->bacaayat3();
        playerhutan->stopbuatkunti();
        playerhutan->sedangbicara = true;
    }
    setActive(objgameui, false);
    if (kontrolplayer) kontrolplayer->locked = true;
    if (playerhutan) {
        // These flags mark the recitation as possible and in progress; selesai clears bacaquran
        // and sedangbaca again.
        playerhutan->bacadoa = true;
        playerhutan->bacaquran = true;
        playerhutan->sedangbaca = true;
    }
    sudahbaca = true;
    setActive(objbaca, false);
}

// Releases neither the lock nor the hidden controls, so the player stays still while the ending
// plays.
void scrkuburan::selesai() {
    if (playerhutan) {
        playerhutan->bacaquransudah = true;
        playerhutan->berhentibacaayat();
    }
    setActive(objefektamat, true);
    if (playerhutan) {
        playerhutan->bacaquran = false;
        playerhutan->sedangbaca = false;
    }
    startRoutine("jalantamat", jalantamat());
}

// The music stops at once, the ending replaces the effect at 1 second, and the girl speaks at 2
// seconds.
Routine scrkuburan::jalantamat() {
    if (musikbg) musikbg->stop();
    co_await seconds(1);
    setActive(objtamat, true);
    setActive(objefektamat, false);
    co_await seconds(1);
    if (kontrolcewektamat) kontrolcewektamat->bicara();
}

void scrkuburan::onFrame() {
    // Without a RunInfo service, or outside a developer run, the key is not even read.
    const RunInfo* run = world().tryService<RunInfo>();
    if (!run || !run->developer || !world().service<Input>().getKeyDown(Key::L)) return;
    // The shortcut may skip bacadoa, so it hides the controls and locks the player itself before
    // finishing.
    setActive(objgameui, false);
    if (kontrolplayer) kontrolplayer->locked = true;
    selesai();
}

// Names the first missing reference in list order; the music and the ending objects are optional
// and tested where used.
std::string scrkuburan::checkConfiguration() const {
    for (const auto& [field, set] : {std::pair{"playerhutan", bool(playerhutan)},
                                     std::pair{"kontrolplayer", bool(kontrolplayer)},
                                     std::pair{"kontrolcewektamat", bool(kontrolcewektamat)},
                                     std::pair{"objbaca", bool(objbaca)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

void scrkuburan::reflect(TypeBuilder<scrkuburan>& t) {
    using C = scrkuburan;
    t.field("musikbg", &C::musikbg)
        .field("kontrolcewektamat", &C::kontrolcewektamat)
        .field("objefektamat", &C::objefektamat)
        .field("objtamat", &C::objtamat)
        .field("sudahbaca", &C::sudahbaca)
        .field("kontrolplayer", &C::kontrolplayer)
        .field("playerhutan", &C::playerhutan)
        .field("objgameui", &C::objgameui)
        .field("objbaca", &C::objbaca)
        .check(&C::checkConfiguration)
        .method("bacadoa", &C::bacadoa)
        .method("selesai", &C::selesai);
}

}  // namespace samerti
