/*
 * Moves the girl through the house intro, from her first line to the change of scene. Walking is
 * spread over two places: jalankan sets the speed, the clip and the footsteps, while onFrame does
 * the movement for as long as speed is above 0. The two door volumes stop her and schedule what
 * follows as calls by name, so those methods must stay registered in reflect. The last step stores
 * the destination and loads the loading screen, after an advert if one can be shown.
 */
#include "game/forest/cewekanimasirumah.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/app/Settings.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/math/Vec.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Host.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/ads/ads.h"
#include "game/flow/scrkontrolbg.h"

namespace samerti {

void cewekanimasirumah::onStart() {
    if (scrkontrolbg::instance) scrkontrolbg::instance->hapus();
    callLater("bicara", 1);
    callLater("jalankan", waktutunggu);
}

void cewekanimasirumah::onFrame() {
    const RunInfo* run = world().tryService<RunInfo>();
    if (run && run->developer && world().service<Input>().getKeyDown(Key::Space)) jalankan();
    if (!target || speed <= 0) return;
    Transform& self = transform();
    const Vec3 at = self.position();
    // The goal takes her own height, so she moves level even when the target point lies higher or
    // lower.
    const Vec3 goal{target->position().x, at.y, target->position().z};
    self.setPosition(moveTowards(at, goal, speed * world().time().deltaTime()));
    // At the goal there is no direction left to look in, so she keeps her last heading.
    if (distance(self.position(), goal) > 0) self.lookAt(goal);
}

void cewekanimasirumah::bicara() {
    if (musik) musik->play();
}

// Serves both walks: the first after waktutunggu, the second 2 seconds after the door opens. The
// target is not set here, so it must be right before the call.
void cewekanimasirumah::jalankan() {
    if (arah) arah->setEulerAngles({0, 0, 0});
    speed = 1;
    if (animasi) animasi->play("jalan");
    startRoutine("musikjalan", musikjalan());
}

Routine cewekanimasirumah::musikjalan() {
    // The first footstep sounds at once, then one per waktujalan; at 0.5 that is two a second. The
    // loop has no end of its own and relies on stopRoutine with the same name.
    for (;;) {
        playOnce(2);
        co_await seconds(waktujalan);
    }
}

void cewekanimasirumah::playOnce(size_t clip) {
    if (musik && clip < clip_.size()) musik->playOneShot(clip_[clip]);
}

void cewekanimasirumah::onTriggerEnter(Collider& other) {
    SceneObject& volume = other.object();
    // A volume stays in the scene until its destruction is carried out, so a repeated contact must
    // not run the door step twice.
    if (volume.isDestroying()) return;
    if (volume.name() == "kotakbuka") {
        stopRoutine("musikjalan");
        if (animasipintu) animasipintu->play("Door_OpenA");
        playOnce(0);
        speed = 0;
        if (animasi) animasi->stop();
        // Changed while speed is 0, so she stands still until the delayed jalankan sends her to
        // the new point.
        target = target2;
        world().destroy(volume);
        callLater("jalankan", 2);
    } else if (volume.name() == "kotaktutup") {
        stopRoutine("musikjalan");
        if (animasipintu) animasipintu->play("Door_CloseA");
        playOnce(1);
        speed = 0;
        if (animasi) animasi->stop();
        callLater("gelap", 2);
        // Both delays count from this contact, so the screen has 1.5 seconds to darken before the
        // change of scene begins.
        callLater("pindahroom", 3.5f);
        world().destroy(volume);
    }
}

void cewekanimasirumah::gelap() {
    if (animasigelap) animasigelap->play();
}

void cewekanimasirumah::pindahroom() {
    if (ads::Instance && ads::Instance->interstitialAd && ads::Instance->interstitialAd->canShow())
        startRoutine("iklan", iklan());
    else rrpindahroom();
}

Routine cewekanimasirumah::iklan() {
    if (objiklan) objiklan->setActive(true);
    co_await seconds(0.5);
    // The advert service is looked up again because half a second has passed since pindahroom
    // tested it.
    if (ads::Instance)
        ads::Instance->ShowInterstitialAd([self = Ref<cewekanimasirumah>(this)] {
            if (self) self->rrpindahroom();
        });
    else rrpindahroom();
}

void cewekanimasirumah::rrpindahroom() {
    // Stored before the load, so the loading scene finds "room" already set.
    world().service<Settings>().setString("room", "rumah");
    world().scenes().load("LoadScene");
}

std::string cewekanimasirumah::checkConfiguration() const {
    // The three indices are fixed in the code: 0 and 1 in onTriggerEnter, 2 in musikjalan.
    // playOnce would merely stay silent on a short list, so the shortage is reported here.
    if (clip_.size() < 3)
        return "field clip_: needs three clips (door opening, door shutting, a footstep)";
    for (const auto& [field, set] :
         {std::pair{"target", bool(target)}, std::pair{"target2", bool(target2)},
          std::pair{"musik", bool(musik)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

void cewekanimasirumah::reflect(TypeBuilder<cewekanimasirumah>& t) {
    using C = cewekanimasirumah;
    t.field("objiklan", &C::objiklan)
        .field("arah", &C::arah)
        .field("clip_", &C::clip_)
        .field("speed", &C::speed)
        .field("waktujalan", &C::waktujalan)
        .field("waktutunggu", &C::waktutunggu)
        .field("target", &C::target)
        .field("target2", &C::target2)
        .field("animasi", &C::animasi)
        .field("animasipintu", &C::animasipintu)
        .field("animasigelap", &C::animasigelap)
        .field("musik", &C::musik)
        .check(&C::checkConfiguration)
        .method("bicara", &C::bicara)
        .method("jalankan", &C::jalankan)
        .method("gelap", &C::gelap)
        .method("pindahroom", &C::pindahroom);
}

}  // namespace samerti
