/*
 * Answers an interaction in one of three ways: a rattle while the door is shut, an opening, or a
 * closing. `state` ties them together, since an opening records which side was used and the next
 * closing, or LoadState, reads it back to choose the clip. Lock calls UpdateState after lowering
 * `locksCount`. A missing audio service or clip player only silences or stills the door; `state`
 * still changes.
 */
#include "game/world/Door.h"

#include "engine/audio/Audio.h"
#include "engine/physics/Body.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilkejut.h"
#include "game/forest/rumahgaib1.h"

namespace samerti {

void Door::onCreate() { state = 0; }

void Door::InteractDoor(int sideID) {
    // Tested before anything else, so `state` cannot change while a clip still shows the previous
    // change. A door without `animationDoor` is not held back here.
    if (animationDoor && animationDoor->isPlaying()) return;
    if (shut()) {
        playAtDoor(tryOpenSound);
        play(tryOpenName);
        if (keyID == 1000 && rumahgaib1::instance) rumahgaib1::instance->hidupkanpintuterkunci();
        if (keyID == 50000 && objtxt) forestHint();
        return;
    }
    // `sideID` counts only while opening. Side 1 on a closed door plays openNameB and stores 2;
    // the next interaction, from whichever side, plays closeNameB and stores 0.
    if (state == 0) {
        playAtDoor(openSound);
        play(sideID == 0 ? openNameA : openNameB);
        state = sideID == 0 ? 1 : 2;
    } else {
        playAtDoor(closeSound);
        play(state == 1 ? closeNameA : closeNameB);
        state = 0;
    }
    if (kontrolkuntil) kontrolkuntil->object().setActive(true);
}

void Door::forestHint() {
    if (txtinfo && hutan)
        txtinfo->text =
            hutan->matabatin
                ? "Pintu terkunci,cari kunci di lokasi rel kereta api"
                : "Pintu terkunci,kamu harus membuka mata batin, untuk melihat kunci tersebut";
    objtxt->setActive(true);
    // A pending hide is dropped first: with tries at 0 and 3 seconds the panel goes at 7, where
    // the first call would have hidden it at 4.
    cancelCalls("matikantxt");
    callLater("matikantxt", 4);
}

// `locksCount` is untouched, so a door that Lock objects still hold stays shut after this.
void Door::UnlockDoor() {
    playAtDoor(unlockSound);
    locked = false;
}

void Door::UpdateState() {
    if (locksCount > 0) return;
    if (Body* body = object().tryGet<Body>()) body->isKinematic = false;
}

// Replays the opening clip without its sound; state 0 plays nothing.
void Door::LoadState() {
    if (animationDoor) {
        if (state == 1) animationDoor->play(openNameA);
        else if (state == 2) animationDoor->play(openNameB);
    }
    UpdateState();
}

void Door::matikantxt() {
    if (objtxt) objtxt->setActive(false);
}

void Door::playAtDoor(const Asset<AudioClip>& clip) const {
    if (Audio* audio = world().tryService<Audio>())
        audio->playClipAtPoint(clip, transform().position());
}

void Door::play(const std::string& clip) const {
    if (animationDoor) animationDoor->play(clip);
}

std::string Door::checkConfiguration() const {
    if (keyID != 50000 || !objtxt) return "";
    if (!hutan)
        return "field hutan: a door with keyID 50000 and a hint panel needs the forest controller";
    return requireSet("txtinfo", bool(txtinfo));
}

void Door::reflect(TypeBuilder<Door>& t) {
    t.field("hutan", &Door::hutan)
        .field("txtinfo", &Door::txtinfo)
        .field("objtxt", &Door::objtxt)
        .field("kontrolkuntil", &Door::kontrolkuntil)
        .field("animationDoor", &Door::animationDoor)
        .field("openNameA", &Door::openNameA)
        .field("openNameB", &Door::openNameB)
        .field("closeNameA", &Door::closeNameA)
        .field("closeNameB", &Door::closeNameB)
        .field("tryOpenName", &Door::tryOpenName)
        .field("locked", &Door::locked)
        .field("openSound", &Door::openSound)
        .field("closeSound", &Door::closeSound)
        .field("tryOpenSound", &Door::tryOpenSound)
        .field("unlockSound", &Door::unlockSound)
        .field("keyID", &Door::keyID)
        .field("state", &Door::state)
        .field("locksCount", &Door::locksCount)
        .check(&Door::checkConfiguration)
        .method("InteractDoor", &Door::InteractDoor)
        .method("UnlockDoor", &Door::UnlockDoor)
        .method("UpdateState", &Door::UpdateState)
        .method("LoadState", &Door::LoadState)
        .method("matikantxt", &Door::matikantxt);
}

}  // namespace samerti
