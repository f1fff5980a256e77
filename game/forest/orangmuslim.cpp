/*
 * Carries the talk through a chain of button presses and delayed calls. KLIK locks the player and
 * opens the first panel, and tambahnomor counts presses until the eye button is due. Then
 * bukamata, bukasekarang and objtxt lead to the second panel, where counting resumes until the
 * Quran button is due. The lock taken in KLIK is released only in rralquranklik, so breaking any
 * link leaves the player frozen. sudahbicara silences the trigger handlers and enables the
 * distance check in onFrame.
 */
#include "game/forest/orangmuslim.h"

#include "engine/anim/AnimStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Vec.h"
#include "engine/physics/Collider.h"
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

constexpr int kFirstConversationLines = 13;
// A running total, not a second count: 13 presses for the first conversation plus 7 for the
// second.
constexpr int kBothConversationsLines = 20;
constexpr float kDepartureDistance = 20;

// Tolerates an empty reference, so optional objects need no test at each call.
void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void orangmuslim::onStart() {
    if (animasi) animasi->play("idle");
}

void orangmuslim::onTriggerEnter(Collider& other) {
    if (other.object().name() == "Player" && !sudahbicara) setActive(objklik, true);
}

void orangmuslim::onTriggerExit(Collider& other) {
    if (other.object().name() == "Player" && !sudahbicara) setActive(objklik, false);
}

void orangmuslim::KLIK() {
    // The button is hidden further down, so a second press stops here and the talk begins once per
    // showing of the button.
    if (!objklik || !objklik->activeSelf()) return;
    if (musikbg) musikbg->stop();
    setActive(objkunci, true);
    if (kontrolplayer) kontrolplayer->locked = true;
    setActive(objgameui, false);
    setActive(objklik, false);
    sudahbicara = true;
    if (hutan) hutan->matabatin = true;
    setActive(objtxtmata, true);
}

// Below 13 each press counts. At 13 a press changes nothing until objtxtalquran is active; then 13
// becomes 14, and so on up to 20, after which the first line returns at once.
void orangmuslim::tambahnomor() {
    if (nomor >= kBothConversationsLines) return;
    if (nomor < kFirstConversationLines || (objtxtalquran && objtxtalquran->activeSelf())) ++nomor;
    if (nomor == kFirstConversationLines) {
        // A press while the count waits at 13 arrives here again; the flag keeps it from
        // scheduling the eye button twice.
        if (sudahaktifmata) return;
        sudahaktifmata = true;
        callLater("aktifkanobjmata", 2);
    }
    if (nomor == kBothConversationsLines && !sudahaktifquran) {
        sudahaktifquran = true;
        callLater("aktifkanobjalquran", 2);
    }
}

void orangmuslim::aktifkanobjmata() { setActive(objmata, true); }

void orangmuslim::aktifkanobjalquran() { setActive(objalquran, true); }

// An index beyond clip_ is silently skipped, as is a missing musik.
void orangmuslim::playOnce(size_t clip) {
    if (musik && clip < clip_.size()) musik->playOneShot(clip_[clip]);
}

void orangmuslim::bukamata() {
    setActive(objmata, false);
    setActive(objtxtmata, false);
    playOnce(0);
    // First of two six-second waits: bukasekarang runs at 6 seconds and objtxt at 12, counted from
    // the button press.
    callLater("bukasekarang", 6);
}

void orangmuslim::bukasekarang() {
    playOnce(1);
    setActive(objanimasi, true);
    if (animasi) animasi->play("bukabatin");
    callLater("objtxt", 6);
}

void orangmuslim::objtxt() {
    if (animasi) animasi->play("idle");
    // Showing this panel is also what lets tambahnomor count past 13.
    setActive(objtxtalquran, true);
    setActive(objtxtmata, false);
    setActive(objanimasi, false);
}

void orangmuslim::alquranklik() {
    if (hutan) hutan->matabatin = true;
    // With an advert service the rest waits for its callback; without one it runs immediately. The
    // callback holds a Ref and tests it, so nothing is called on this object if it has gone by
    // then.
    if (ads::Instance)
        ads::Instance->ShowInterstitialAd([self = Ref<orangmuslim>(this)] {
            if (self) self->rralquranklik();
        });
    else rralquranklik();
}

// Undoes what KLIK did to the music, the lock and the game controls, and closes the second
// conversation.
void orangmuslim::rralquranklik() {
    if (musikbg) musikbg->play();
    if (hutan) hutan->buatkuntisekarang();
    if (txtmisi) txtmisi->text = "Misi : Menyelamatkan sulis di rumah tua";
    if (kontrolplayer) kontrolplayer->locked = false;
    setActive(objgameui, true);
    setActive(objalquran, false);
    setActive(objtxtalquran, false);
}

void orangmuslim::onFrame() {
    // The isDestroying test avoids asking for removal again while one is already pending.
    if (!sudahbicara || !player || object().isDestroying()) return;
    // Strictly greater: at exactly 20 units he stays, at 20.5 he goes.
    if (distance(transform().position(), player->position()) > kDepartureDistance)
        world().destroy(object());
}

// Returns the first problem found, or an empty string when there is none. The clip count matters
// because playOnce is called with indexes 0 and 1.
std::string orangmuslim::checkConfiguration() const {
    if (clip_.size() < 2) return "field clip_: needs two clips (the eye button, the eye opening)";
    for (const auto& [field, set] :
         {std::pair{"hutan", bool(hutan)}, std::pair{"objklik", bool(objklik)},
          std::pair{"objtxtmata", bool(objtxtmata)},
          std::pair{"objtxtalquran", bool(objtxtalquran)},
          std::pair{"kontrolplayer", bool(kontrolplayer)}, std::pair{"player", bool(player)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

// The delayed steps are registered beside the button handlers, since callLater finds them by these
// strings; renaming one means changing both places.
void orangmuslim::reflect(TypeBuilder<orangmuslim>& t) {
    using C = orangmuslim;
    t.field("nomor", &C::nomor)
        .field("txtmisi", &C::txtmisi)
        .field("musik", &C::musik)
        .field("musikbg", &C::musikbg)
        .field("hutan", &C::hutan)
        .field("objmata", &C::objmata)
        .field("objalquran", &C::objalquran)
        .field("objtxtmata", &C::objtxtmata)
        .field("objtxtalquran", &C::objtxtalquran)
        .field("objanimasi", &C::objanimasi)
        .field("objgameui", &C::objgameui)
        .field("objkunci", &C::objkunci)
        .field("player", &C::player)
        .field("sudahbicara", &C::sudahbicara)
        .field("sudahaktifmata", &C::sudahaktifmata)
        .field("sudahaktifquran", &C::sudahaktifquran)
        .field("objklik", &C::objklik)
        .field("animasi", &C::animasi)
        .field("kontrolplayer", &C::kontrolplayer)
        .field("clip_", &C::clip_)
        .check(&C::checkConfiguration)
        .method("KLIK", &C::KLIK)
        .method("tambahnomor", &C::tambahnomor)
        .method("bukamata", &C::bukamata)
        .method("alquranklik", &C::alquranklik)
        .method("aktifkanobjmata", &C::aktifkanobjmata)
        .method("aktifkanobjalquran", &C::aktifkanobjalquran)
        .method("bukasekarang", &C::bukasekarang)
        .method("objtxt", &C::objtxt);
}

}  // namespace samerti
