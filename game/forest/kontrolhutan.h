#pragma once
// kontrolhutan: the forest level's hub, on the player's object ("Player") in the scene "hutan".
//
// Contents: milestones, panels and texts, recitation state, health, ghosts present, flags the
// ghosts and encounters share, spawn templates, verses and fragments; then the operations.
//
// It presents the verse to recite (verse panel with the Arabic text), switches the recogniser
// on and off, and judges each recognition result against the accepted fragments of the
// current step. Three recitations (`nomorayat`): 1 drives off the chasing kuntilanak (3 steps),
// 2 defeats the house kuntilanak (4 steps), 3 is the prayer at the grave (3 steps). `nomor` is
// the 1-based step; step k shows entry k - 1 of the verse arrays.
//
// Every frame, in this order: the Quran object and the listener volume (0 while reciting,
// otherwise the player's stored "Volume"), the red health overlay and regeneration (12 health
// per second of game time while nothing touches her), the defeat check; then, only in runs
// started with the host's --dev switch, the developer keys X (hit the ghosts), V (finish the
// grave), Space (an apparition), Z (a chasing ghost), M (both spawn timers).
//
// Contact: while an object tagged "kuntil" stays in trigger contact with the player, each
// physics step takes 0.2 health and raises `kenadamage`; its end lowers `kenadamage`.
//
// Spawn timers are the routines "buatkuntikejarterus" (chase) and "buatkuntikejutterus"
// (startle); each waits once and acts once. They count game time, so the tutorial (time scale
// 0) holds them together with every delayed call of the level.
//
// The grave (`kontrolkuburan`) is reached through its registered operation "selesai".

#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Template.h"
#include "game/speech/VoskResultText.h"  // ForestRecitation, the result router's view of us

namespace samerti {

class Inventory;
class PlayerController;
class SceneObject;
class UiImage;
class UiText;
class VoskSpeechToText;
class kuntilhutan;
class kuntilsandra;
struct AdReward;
template <class T>
class TypeBuilder;

class kontrolhutan : public Component, public ForestRecitation {
public:
    static void reflect(TypeBuilder<kontrolhutan>& t);

    // -- Milestones (raised by the house ghost and the grave; nothing reads them) --
    bool matabatinsudah = false;
    bool cewekrumahsudah = false;  // the house ghost is defeated
    bool bacaquransudah = false;   // the grave prayer is complete

    // -- Panels, texts, recogniser --
    Ref<SceneObject> objayat;      // the verse panel: active while a verse waits to be recited
    Ref<SceneObject> objtutorial;  // the recitation tutorial panel
    Ref<UiText> txtayat;           // the verse to read aloud
    Ref<UiText> txtarab;           // the same verse in Arabic script
    Ref<samerti::VoskSpeechToText> kontrolbaca;  // the recogniser driver

    // -- Recitation state --
    int nomor = 0;      // 1-based step within the active recitation
    int nomorayat = 0;  // 1 chasing ghost, 2 house ghost, 3 grave prayer

    Ref<PlayerController> kontrolplayer;  // whose `locked` is raised and lowered here
    Ref<SceneObject> objkalah;            // the defeat panel (holds the revive button)
    Ref<SceneObject> objui;               // the in-game controls, hidden while defeated
    Ref<UiImage> healthImpact;            // full-screen overlay, red by lost health
    float playerHealth = 100;             // 0..100; may end slightly below 0 at defeat
    Ref<UiText> fpsText;                  // frame-rate readout (lihatfps)
    float deltaTime = 0;                  // seconds, smoothed frame time of the readout
    Ref<Component> kontrolkuburan;        // the grave (scrkuburan): "selesai" is called by name
    Ref<Inventory> kontroliven;           // its DropButton is enabled while an item is held

    // -- Ghosts present (written by the ghosts) --
    Ref<SceneObject> objkuntilanak;  // the chasing or the house ghost; empty once destroyed
    Ref<SceneObject> objquran;       // the Quran object, shown while a recitation is possible
    Ref<kuntilhutan> kuntihutan;     // the chasing ghost now present
    Ref<kuntilsandra> kuntisandra;   // the house ghost

    // -- Shared flags --
    bool matabatin = false;       // the inner eye is open (the forest key's door reads it)
    bool bacaquran = false;       // a recitation is possible now
    bool sedangbaca = false;      // reciting: every sound of the scene is silent
    bool bacakuburan = false;     // the grave may be prayed at
    bool bacadoa = false;         // the grave prayer has begun: chasing ghosts remove themselves
    bool kenadamage = false;      // a ghost touches the player: no regeneration
    bool kalah = false;           // declared, no behaviour
    bool bacaayatawal = false;    // declared, no behaviour
    bool tutorial = false;        // the tutorial has been shown
    bool sedangbicara = false;    // a conversation or the prayer runs: the timers spawn nothing
    bool pertamamuncul1 = false;  // the chase timer has drawn its first wait
    bool pertamamuncul2 = false;  // the startle timer has drawn its first wait

    // -- Templates --
    Asset<Template> objkunti;          // the startling apparition (kuntilkejuthutan)
    Asset<Template> objkuntikejar;     // the chasing kuntilanak (kuntilhutan)
    Ref<VoskResultText> kontrolhasil;  // its ResultText holds the last result

    // -- Verses and accepted fragments --
    std::vector<std::string> arab1, arab2, arab3;     // Arabic text of each step of recitation 1..3
    std::vector<std::string> ayat1, ayat2, ayat3;     // verse text of each step of recitation 1..3
    std::vector<std::string> hasil1, hasil2, hasil3;  // recitation 1, steps 1..3
    std::vector<std::string> hasil11, hasil22, hasil33, hasil44;  // recitation 2, steps 1..4
    std::vector<std::string> hasil111, hasil222, hasil333;        // recitation 3, steps 1..3

    // -- Verses --
    // Show step `nomor` of recitation 1, 2 or 3 and listen. A step without a verse entry leaves
    // the panel as it is and logs the step. bacaayat1 shows the tutorial the first time ever
    // (stored "tutorial" absent): time stops, the player freezes, nothing listens yet.
    void bacaayat1();
    void bacaayat2();
    void bacaayat3();
    void berhentibacaayat();  // hide the verse panel and stop listening
    void oktutorial();        // the tutorial's OK button: time runs, listening starts
    // Judge the last result (kontrolhasil's text, lower-cased) against the current step; a step
    // passed lets the next step be judged against the same text. No match changes nothing.
    void hasilayat1() override;
    void hasilayat2() override;
    void hasilayat3() override;
    [[nodiscard]] int recitationVerse() const override { return nomorayat; }

    // -- Ghosts --
    void buatkuntisekarang();   // start both spawn timers
    void stopbuatkunti();       // stop both
    void buatkuntikejarlagi();  // start the chase timer
    void buatkuntikejutlagi();  // start the startle timer
    void buatkuntikejar();      // a chasing ghost 10 units ahead, now
    void buatkuntikejut();      // an apparition 2 units ahead, now
    void HapusSemuaKuntil();    // destroy every "kuntil" object, then the chase timer
    void hitkunti();            // hit the present ghosts as a correct step would

    // -- Health, defeat, revive --
    void hiduplagi();       // the revive button: a rewarded advert, then rrhiduplagi
    void selesaibacadoa();  // ask the grave to finish
    void PlayerTakingDamage(float damage);     // if health > 0, subtract
    void PlayerNotTakingDamage(float health);  // if health < 100, add
    void lihatfps();                           // refresh the frame-rate readout

    // -- Hooks --
    void onStart() override;
    void onFrame() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // The listener volume while not reciting: the stored "Volume", 1 when none.
    [[nodiscard]] float storedVolume() const;

private:
    void rrhiduplagi(const AdReward& reward);  // the reward: revive at full health
    void bacaalquran();                        // the Quran object and the listener volume
    void HealthDamageImpact();                 // the overlay and regeneration
    void playerkalah();                        // the defeat check
    void developerKeys();
    // Shows entry nomor - 1 of `ayat`/`arab`; false (panel untouched, step logged) without one.
    bool showVerse(int recitation, const std::vector<std::string>& ayat,
                   const std::vector<std::string>& arab);
    [[nodiscard]] bool matches(const std::vector<std::string>& fragments) const;
    [[nodiscard]] std::string checkConfiguration() const;
    Routine buatkuntikejarterus();
    Routine buatkuntikejutterus();
};

}  // namespace samerti
