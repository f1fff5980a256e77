/*
 * Carries the captive girl's conversation from its start to her departure. bicara takes the
 * controls from the player and opens the panel, tambahnomor counts the lines until the close
 * button may show, and tutup ends the talk by way of an advert. What bicara locks or hides is
 * given back in rrtutup, so a change to one usually needs its counterpart in the other. The flag
 * sudahbicara stays set afterwards and lets onFrame remove her once the player walks off.
 */
#include "game/forest/ceweksandra.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/math/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/forest/kontrolhutan.h"
#include "game/player/PlayerController.h"

namespace samerti {

namespace {

constexpr int kConversationLines = 12;
constexpr float kDepartureDistance = 10;

void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void ceweksandra::animasiidle() {
    selamat = true;
    if (animasi) animasi->play("idle");
}

void ceweksandra::bicara() {
    sudahbicara = true;
    setActive(objgameui, false);
    if (kontrolplayer) kontrolplayer->locked = true;
    setActive(objbicara, true);
    // Set as the talk begins, not when it closes, so praying at the grave is already permitted
    // during the conversation.
    if (playerhutan) playerhutan->bacakuburan = true;
}

void ceweksandra::tambahnomor() {
    // The count stops at 12: the press that takes it from 11 to 12 shows the close button, and
    // further presses leave it at 12 and show the button again.
    if (nomor < kConversationLines) ++nomor;
    if (nomor >= kConversationLines) setActive(objtutup, true);
}

void ceweksandra::tutup() {
    if (ads::Instance)
        ads::Instance->ShowInterstitialAd([self = Ref<ceweksandra>(this)] {
            if (self) self->rrtutup();
        });
    else rrtutup();
}

void ceweksandra::rrtutup() {
    if (playerhutan) {
        // Must be false again for the timers started next, since they spawn nothing while it is
        // set.
        playerhutan->sedangbicara = false;
        playerhutan->buatkuntisekarang();
    }
    if (txtmisi) txtmisi->text = "Misi : Mencari kuburan laras";
    setActive(objgameui, true);
    if (kontrolplayer) kontrolplayer->locked = false;
    setActive(objbicara, false);
    setActive(objtutup, false);
    setActive(objklik, false);
}

void ceweksandra::onFrame() {
    // Before the talk she stays however far away the player is.
    if (!sudahbicara || !player || object().isDestroying()) return;
    // Exactly 10 units still keeps her; the distance includes any difference in height.
    if (distance(transform().position(), player->position()) > kDepartureDistance)
        world().destroy(object());
}

std::string ceweksandra::checkConfiguration() const {
    // These are the references without which the talk could not open, close or release the player.
    // The mission text, the game controls and the idle clip may be left unset.
    for (const auto& [field, set] :
         {std::pair{"playerhutan", bool(playerhutan)},
          std::pair{"kontrolplayer", bool(kontrolplayer)}, std::pair{"objbicara", bool(objbicara)},
          std::pair{"objtutup", bool(objtutup)}, std::pair{"player", bool(player)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

void ceweksandra::reflect(TypeBuilder<ceweksandra>& t) {
    using C = ceweksandra;
    t.field("nomor", &C::nomor)
        .field("txtmisi", &C::txtmisi)
        .field("player", &C::player)
        .field("kontrolplayer", &C::kontrolplayer)
        .field("playerhutan", &C::playerhutan)
        .field("objtutup", &C::objtutup)
        .field("objbicara", &C::objbicara)
        .field("objgameui", &C::objgameui)
        .field("objklik", &C::objklik)
        .field("selamat", &C::selamat)
        .field("sudahbicara", &C::sudahbicara)
        .field("animasi", &C::animasi)
        .check(&C::checkConfiguration)
        .method("animasiidle", &C::animasiidle)
        .method("bicara", &C::bicara)
        .method("tambahnomor", &C::tambahnomor)
        .method("tutup", &C::tutup);
}

}  // namespace samerti
