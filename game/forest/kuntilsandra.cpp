/*
 * Fights as a loop of hits: kenabaca plays the hurt reaction and schedules kenafalse, which either
 * lets the recitation go on or, at the defeat count, hands over to kalah. The rest runs through
 * the kontrolhutan found on "Player". cekkuntil takes over its ghost slot, sedangbaca is down
 * during a reaction and up again after it, and kalah empties the slot before the object is
 * destroyed.
 */
#include "game/forest/kuntilsandra.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"
#include "game/forest/kontrolhutan.h"

namespace samerti {

namespace {

// Compared with ==, so hits one to three end back in "idle", and the reaction that finds exactly 4
// ends in kalah.
constexpr int kHitsToDefeat = 4;

}  // namespace

void kuntilsandra::onStart() {
    if (SceneObject* p = world().find("Player")) {
        player = &p->transform();
        playerhutan = p->tryGet<kontrolhutan>();
    }
    // Must follow the lookup above, as must cekkuntil, which does nothing without playerhutan.
    if (playerhutan) playerhutan->kuntisandra = this;
    cekkuntil();
}

// Takes the ghost slot whether or not it was occupied. Damage is cleared only when a ghost is
// displaced, while kuntihutan and the step are reset in both cases.
void kuntilsandra::cekkuntil() {
    if (!playerhutan) return;
    if (playerhutan->objkuntilanak) {
        // A chasing ghost gives way; the chase timer is not started again by this.
        world().destroy(*playerhutan->objkuntilanak);
        playerhutan->kenadamage = false;
    }
    playerhutan->objkuntilanak = &object();
    playerhutan->kuntihutan = nullptr;
    playerhutan->nomor = 1;
}

// Copies the zone flag each frame, so a value written to bacaquran elsewhere lasts only until the
// next frame of this object.
void kuntilsandra::onFrame() {
    if (playerhutan) playerhutan->bacaquran = kena;
}

void kuntilsandra::kejut() {
    // Both screams start together as one-shots; the size test lets a shorter clip_ play what it
    // has.
    if (musik)
        for (size_t i = 0; i < 2 && i < clip_.size(); ++i) musik->playOneShot(clip_[i]);
    if (playerhutan) playerhutan->sedangbaca = true;
}

void kuntilsandra::kenabaca() {
    if (playerhutan) playerhutan->sedangbaca = false;
    if (musik && clip_.size() > 2) {
        // Played as the source's own clip, not as a one-shot like the screams, so that kenafalse
        // can end it with stop().
        musik->clip = clip_[2];
        musik->play();
    }
    ++berapahit;
    if (animasi) {
        animasi->stop();
        animasi->play("sakit");
    }
    callLater("kenafalse", 4);
    // The text appears at once on the fourth hit, but the defeat waits for the delayed kenafalse.
    if (berapahit == kHitsToDefeat && objtxtmakan) objtxtmakan->setActive(true);
}

void kuntilsandra::kenafalse() {
    if (berapahit == kHitsToDefeat) {
        kalah();
        return;
    }
    if (playerhutan) playerhutan->sedangbaca = true;
    if (musik) musik->stop();
    if (animasi) {
        animasi->stop();
        animasi->play("idle");
    }
    // kena is read now, not at the hit: a player who left the zone during the four seconds gets no
    // next verse.
    if (kena && playerhutan) playerhutan->bacaayat2();
}

void kuntilsandra::kalah() {
    if (playerhutan) {
        playerhutan->kenadamage = false;
        playerhutan->cewekrumahsudah = true;
    }
    if (objbicara) objbicara->setActive(true);
    if (objbatas) world().destroy(*objbatas);
    if (objbatas2) world().destroy(*objbatas2);
    if (playerhutan) playerhutan->sedangbaca = false;
    if (kontrolcewek) {
        // The reference is a plain Component, so the operation is looked up by name and called
        // only if it takes no parameters. Otherwise an error is logged and the defeat carries on.
        if (const MethodInfo* idle = kontrolcewek->type().method("animasiidle");
            idle && idle->params.empty())
            idle->call(*kontrolcewek, {});
        else
            Log::error("kuntilsandra: " + kontrolcewek->type().name() +
                       " has no operation animasiidle()");
    }
    if (playerhutan) {
        // The controller lets go of this ghost before the object is destroyed below.
        playerhutan->objkuntilanak = nullptr;
        playerhutan->bacaquran = false;
        playerhutan->kuntihutan = nullptr;
        playerhutan->berhentibacaayat();
    }
    if (objtxtmakan) world().destroy(*objtxtmakan);
    world().destroy(object());
}

std::string kuntilsandra::checkConfiguration() const {
    if (clip_.size() < 3) return "field clip_: needs three clips (two screams, the pain sound)";
    return requireSet("musik", bool(musik));
}

// kenafalse has to be registered under this exact name, because callLater finds it by that string.
void kuntilsandra::reflect(TypeBuilder<kuntilsandra>& t) {
    t.field("objbatas", &kuntilsandra::objbatas)
        .field("objbicara", &kuntilsandra::objbicara)
        .field("objbatas2", &kuntilsandra::objbatas2)
        .field("objtxtmakan", &kuntilsandra::objtxtmakan)
        .field("kontrolcewek", &kuntilsandra::kontrolcewek)
        .field("animasi", &kuntilsandra::animasi)
        .field("berapahit", &kuntilsandra::berapahit)
        .field("musik", &kuntilsandra::musik)
        .field("clip_", &kuntilsandra::clip_)
        .field("kena", &kuntilsandra::kena)
        .field("kena2", &kuntilsandra::kena2)
        .field("player", &kuntilsandra::player)
        .field("playerhutan", &kuntilsandra::playerhutan)
        .check(&kuntilsandra::checkConfiguration)
        .method("kenabaca", &kuntilsandra::kenabaca)
        .method("kejut", &kuntilsandra::kejut)
        .method("kenafalse", &kuntilsandra::kenafalse);
}

}  // namespace samerti
