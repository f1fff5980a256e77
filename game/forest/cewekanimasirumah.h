#pragma once
// cewekanimasirumah: the house intro. Her line plays 1 second in; after `waktutunggu` seconds she
// walks to the house ("jalan", a footstep every `waktujalan` seconds). The volume "kotakbuka"
// in front of the door opens it and, 2 seconds later, sends her on to `target2`; the volume
// "kotaktutup" inside shuts it, darkens the screen 2 seconds later and, 3.5 seconds later,
// stores "room" = "rumah" and loads "LoadScene" (behind an interstitial advert when one is
// ready, announced by `objiklan` half a second before). Each volume fires once: it is
// destroyed when she enters it.
//
// Her object needs a collider and a kinematic Body for the volumes to see her. In runs started
// with the host's --dev switch, Space starts a walk at once.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

class AudioClip;
class AudioSource;
class ClipPlayer;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;

class cewekanimasirumah : public Component {
public:
    static void reflect(TypeBuilder<cewekanimasirumah>& t);

    Ref<SceneObject> objiklan;            // notice shown half a second before the advert
    Ref<Transform> arah;                  // its rotation is reset each time a walk starts
    std::vector<Asset<AudioClip>> clip_;  // 0 door opening, 1 door shutting, 2 one footstep
    float speed = 0;                      // units per second; 0 while standing
    float waktujalan = 0.5f;              // seconds between footsteps
    float waktutunggu = 0;                // seconds from the start to the first walk
    Ref<Transform> target;                // where she walks; target2 once the door is open
    Ref<Transform> target2;               // the point inside the house
    Ref<ClipPlayer> animasi;              // "jalan"
    Ref<ClipPlayer> animasipintu;         // "Door_OpenA", "Door_CloseA"
    Ref<ClipPlayer> animasigelap;         // the darkening overlay's default clip
    Ref<AudioSource> musik;               // her line (its clip) and the one-shots

    // -- Steps called by name after a delay --
    void bicara();      // her line
    void jalankan();    // start walking (speed 1, "jalan", footsteps)
    void gelap();       // darken the screen
    void pindahroom();  // on to the house, behind an advert when one is ready

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

private:
    Routine musikjalan();  // the footsteps, until stopped by name
    Routine iklan();       // the advert notice, then the advert
    void rrpindahroom();   // store "room" = "rumah" and load "LoadScene"
    void playOnce(size_t clip);
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
