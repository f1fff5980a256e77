#pragma once
// orangmuslim: the man in the forest. Near him the talk button shows; talking freezes the player,
// opens the first conversation and shows the key object. The conversations' advance control also
// counts presses here (`tambahnomor`): at 13 (the first conversation's lines) the eye button
// shows 2 seconds later; the count waits at 13 until the second conversation is shown, and at 20
// the Quran button shows 2 seconds later. The eye button plays the eye opening (6 + 6 seconds)
// and then the second conversation; the Quran button, behind an interstitial advert, starts both
// spawn timers, sets the first mission text and lets the player go. Once the talk has begun, he
// goes when the player is more than 20 units away.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AnimStateMachine;
class AudioClip;
class AudioSource;
class PlayerController;
class SceneObject;
class Transform;
class UiText;
class kontrolhutan;
template <class T>
class TypeBuilder;

class orangmuslim : public Component {
public:
    static void reflect(TypeBuilder<orangmuslim>& t);

    int nomor = 0;             // presses of the conversations' advance control
    Ref<UiText> txtmisi;       // the mission line
    Ref<AudioSource> musik;    // the eye-opening sounds
    Ref<AudioSource> musikbg;  // the level's background music
    Ref<kontrolhutan> hutan;
    Ref<SceneObject> objmata;        // the eye button
    Ref<SceneObject> objalquran;     // the Quran button
    Ref<SceneObject> objtxtmata;     // the first conversation's panel (StoryDialogue)
    Ref<SceneObject> objtxtalquran;  // the second conversation's panel (StoryDialogue2)
    Ref<SceneObject> objanimasi;     // the eye-opening effect
    Ref<SceneObject> objgameui;      // the game controls
    Ref<SceneObject> objkunci;       // the key object, shown when the talk begins
    Ref<Transform> player;           // for the departure distance
    bool sudahbicara = false;        // the talk has begun
    bool sudahaktifmata = false;     // the eye button has been scheduled
    bool sudahaktifquran = false;    // the Quran button has been scheduled
    Ref<SceneObject> objklik;        // the talk button, shown near him
    Ref<AnimStateMachine> animasi;   // states "idle" and "bukabatin"
    Ref<PlayerController> kontrolplayer;
    std::vector<Asset<AudioClip>> clip_;  // 0 eye button pressed, 1 the eye opening

    // -- Bound to on-screen buttons --
    void KLIK();         // the talk button (only while it shows)
    void tambahnomor();  // one press of the conversations' advance control
    void bukamata();     // the eye button
    void alquranklik();  // the Quran button

    // -- Steps called by name after a delay --
    void aktifkanobjmata();
    void aktifkanobjalquran();
    void bukasekarang();
    void objtxt();

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void rralquranklik();  // after the advert: timers, mission text, the player goes free
    void playOnce(size_t clip);
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
