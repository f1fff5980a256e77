/*
 * Moves one chasing ghost from registration to removal, sharing its state with the controller on
 * "Player". Starting up claims the controller's ghost slot, and a delayed call then opens the
 * first verse. Each frame walks the ghost until a hit freezes it; kenabaca begins that pause and
 * kenafalse ends it, with either another verse or defeat. Defeat empties the slot before asking
 * for a new chase.
 */
#include "game/forest/kuntilhutan.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/app/App.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/forest/kontrolhutan.h"

namespace samerti {

namespace {

constexpr float kStopDistance = 0.6f;  // stands next to the player this close
constexpr float kReciteDistance = 25;  // a recitation is possible closer than this
// One hit for each of the three steps of recitation 1, so this count and the number of steps must
// change together.
constexpr int kHitsToDefeat = 3;

}  // namespace

void kuntilhutan::onStart() {
    if (SceneObject* p = world().find("Player")) {
        player = &p->transform();
        playerhutan = p->tryGet<kontrolhutan>();
    }
    cekkuntil();
}

// The controller's objkuntilanak acts as a lock. A second ghost leaves before it reaches the
// resets of nomor and nomorayat, so a recitation in progress keeps its step.
void kuntilhutan::cekkuntil() {
    if (!playerhutan) return;
    if (playerhutan->objkuntilanak) {
        world().destroy(object());
        return;
    }
    playerhutan->objkuntilanak = &object();
    playerhutan->kuntihutan = this;
    playerhutan->nomor = 1;
    playerhutan->nomorayat = 1;
    kejut();
}

void kuntilhutan::playClip(size_t index) {
    if (musik && index < clip_.size()) musik->playOneShot(clip_[index]);
}

void kuntilhutan::kejut() {
    world().service<App>().vibrate();
    playClip(0);
    playClip(1);
    callLater("putarsuara", 1);
}

void kuntilhutan::putarsuara() {
    if (!playerhutan) return;
    playerhutan->bacaayat1();
    playerhutan->sedangbaca = true;
    // Mutes at once instead of waiting for the controller's next frame to apply sedangbaca.
    if (Audio* audio = world().tryService<Audio>()) audio->setVolume(0);
}

void kuntilhutan::onFrame() {
    if (object().isDestroying()) return;  // a duplicate that gave way at its start
    if (playerhutan && playerhutan->bacadoa) world().destroy(object());
    ikutiplayer();
}

void kuntilhutan::ikutiplayer() {
    if (!player || kenaserang) return;
    Transform& self = transform();
    const Vec3 at = self.position();
    // The distance includes height, but the walk is level. With the player 0.8 higher, d stays
    // above 0.6 even directly below them, so the ghost can arrive exactly at `level`, where lookAt
    // would have no direction; hence the check before it.
    const Vec3 target = player->position();
    const float d = distance(at, target);
    if (d > kStopDistance) {
        if (animasi && !animasi->isPlaying()) animasi->play("jalan");
        const Vec3 level{target.x, at.y, target.z};
        self.setPosition(moveTowards(at, level, speed * world().time().deltaTime()));
        if (distance(self.position(), level) > 0) self.lookAt(level);
    } else if (animasi) {
        animasi->stop();
    }
    if (playerhutan) playerhutan->bacaquran = d < kReciteDistance;
}

void kuntilhutan::kenabaca() {
    // Lowered first so that the controller brings the volume back and the pain sound can be heard.
    if (playerhutan) playerhutan->sedangbaca = false;
    playClip(2);
    kenaserang = true;
    ++berapahit;
    if (animasi) {
        animasi->stop();
        animasi->play("sakit");
    }
    callLater("kenafalse", 4);
}

// Defeat is decided here, not at the hit, so the third reaction also plays its full 4 seconds.
// After hits 1 and 2 the sound is muted again and the verse for the controller's current nomor is
// shown.
void kuntilhutan::kenafalse() {
    if (berapahit == kHitsToDefeat) {
        kalah();
        return;
    }
    if (playerhutan) playerhutan->sedangbaca = true;
    if (animasi) animasi->stop();
    kenaserang = false;
    if (playerhutan) playerhutan->bacaayat1();
}

// The slot must be empty before the timer restarts, or the next ghost would find it taken and
// remove itself. Clearing kenadamage lets health regenerate even if the ghost vanishes while
// touching the player.
void kuntilhutan::kalah() {
    if (playerhutan) {
        playerhutan->objkuntilanak = nullptr;
        playerhutan->kenadamage = false;
        playerhutan->bacaquran = false;
        playerhutan->sedangbaca = false;
        playerhutan->kuntihutan = nullptr;
        playerhutan->buatkuntikejarlagi();
    }
    world().destroy(object());
}

std::string kuntilhutan::checkConfiguration() const {
    if (clip_.size() < 3) return "field clip_: needs three clips (two screams, the pain sound)";
    return requireSet("musik", bool(musik));
}

void kuntilhutan::reflect(TypeBuilder<kuntilhutan>& t) {
    t.field("berapahit", &kuntilhutan::berapahit)
        .field("playerhutan", &kuntilhutan::playerhutan)
        .field("animasi", &kuntilhutan::animasi)
        .field("player", &kuntilhutan::player)
        .field("speed", &kuntilhutan::speed)
        .field("objkunti", &kuntilhutan::objkunti)
        .field("musik", &kuntilhutan::musik)
        .field("m_Renderer", &kuntilhutan::m_Renderer)
        .field("kenaserang", &kuntilhutan::kenaserang)
        .field("clip_", &kuntilhutan::clip_)
        .check(&kuntilhutan::checkConfiguration)
        .method("kenabaca", &kuntilhutan::kenabaca)
        .method("putarsuara", &kuntilhutan::putarsuara)
        .method("kenafalse", &kuntilhutan::kenafalse);
}

}  // namespace samerti
