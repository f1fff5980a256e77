#pragma once
// GameControll: the controller of one level that has the player. It owns the lives, the lives
// screen at the start and after each death, the pause panel, the screen fades and the blood
// overlay, the kill sequence after a catch, respawning, game over, the win panel, the exits
// (each behind an interstitial advert) and the settings panel.
//
// Contents: configuration, operations (buttons, the player, the enemy), the routines, hooks.
//
// A level, in order:
//   start        find the advert service ("ads"), hide and lock the cursor (hideCursor), time
//                scale 1, freeze the player, close the pause panel, play "Fade", show the lives
//                screen ("LifesCount", its first child's text = lifeCount), WaitRestart, hide
//                the banner. The stored "Volume" and "Sensitivity", when present, are put back
//                on both sliders, the listener volume and the player's mouseSensetivity.
//   every frame  the virtual button "Pause" toggles the pause panel (time scale 0 while open).
//   WaitRestart  3 s of game time, then the lives screen goes and Respawn releases the player
//                where she stands.
//   a catch      WaitKillAnim(3) in the open, (4) pulled out of a hiding place: then the
//                darkening clip, its length, and either one life less, the ghost sent to the
//                farthest of enemySpawnPoints (when set) and the lives screen again, or (lifeCount <= 1) GameOver: "HasSaveGame" = 0, "Game Over" logged,
//                the game-over panel.
//   win          the volume "menang" calls GameWin: the win panel and the camera objkamera in
//                place of the player.
//   exits        selanjutnya ("pilihlokasi", "rumah" = "1"), MainMenuExit ("MainMenu"), menang
//                ("MainMenu", "tamat" = "1", objiklan on): each after an interstitial, or at
//                once without the advert service; every exit sets the time scale to 1.
// Routines wait in game time, so a pause holds the lives screen and the kill sequence.
//
// With hideCursor (the keyboard-and-mouse scheme), the cursor is shown and free while a panel
// that needs clicks is open (pause, game over, win, or the settings panel: the volume slider
// visible) and hidden and locked again when play resumes.
//
// A level must supply every reference below; the scene checker refuses one that lacks any, and
// a lives screen whose first child has no text.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

class ClipPlayer;
class Enemy;
class Inventory;
class PlayerController;
class SceneObject;
class UiSlider;
class ads;
template <class T>
class TypeBuilder;

class GameControll : public Component {
public:
    // -- Configuration --
    int lifeCount = 3;  // lives left, the current one included ("lifes" in saves)
    Ref<PlayerController> player;
    Ref<Inventory> inventory;          // the held-item inventory the player drops
    bool hideCursor = false;           // hide and lock the cursor (keyboard and mouse)
    Ref<ClipPlayer> fadeScreen;        // full-screen fade: "Fade", fadeOutAnimName, fadeInAnimName
    Ref<ClipPlayer> bloodScreen;       // blood overlay: bloodPulsingAnimName, bloodFadeAnimName
    Ref<ClipPlayer> lifesCountScreen;  // the lives screen: "LifesCount"; first child has the text
    std::string bloodPulsingAnimName;
    std::string bloodFadeAnimName;
    std::string fadeOutAnimName;         // reveals the scene
    std::string fadeInAnimName;          // darkens the scene
    Ref<SceneObject> gameControllPanel;  // the in-game controls
    Ref<SceneObject> pausePanel;
    Ref<SceneObject> gameOverPanel;
    Ref<SceneObject> gameWinPanel;
    Ref<UiSlider> volumeSlider;       // settings panel
    Ref<UiSlider> sensitivitySlider;  // settings panel
    Ref<SceneObject> objkamera;       // the camera shown with the win panel
    Ref<SceneObject> objiklan;        // switched on before a won level leaves for the menu
    // Optional, for a level with the hunting ghost: while the screen is dark after a lost life
    // the ghost goes to the farthest spawn point that cannot see the player (else the farthest)
    // and forgets her, so she is not caught again the moment she is released.
    Ref<Enemy> enemy;
    std::vector<Ref<SceneObject>> enemySpawnPoints;

    // -- Operations (buttons, the player, the enemy; all callable by name) --
    void PauseGame();     // toggles the pause panel; also the virtual button "Pause"
    void GameOver();      // after the last life
    void hiduplagi();     // hides the game-over panel
    void GameWin();       // the win panel; from the player's volume "menang"
    void selanjutnya();   // to the location screen "pilihlokasi", after an interstitial
    void MainMenuExit();  // to "MainMenu", after an interstitial
    void menang();        // a won level to "MainMenu", after an interstitial
    void Respawn();       // gives the player back control
    // 0 plays fadeOutAnimName, 1 fadeInAnimName, 2 starts WaitKillAnim(3), 3 WaitKillAnim(4).
    void ScreenFade(int state);
    // 1 plays bloodPulsingAnimName, 0 bloodFadeAnimName; other values nothing.
    void ScreenBlood(int state);
    void ConfigureApply();  // stores the two sliders and applies them

    // The kill sequence: `killTime` seconds of game time, then the darkening clip. The player
    // starts it as a routine of this controller, so stopping the player's routines never stops
    // it: gameControll->startRoutine("WaitKillAnim", gameControll->WaitKillAnim(3)).
    Routine WaitKillAnim(float killTime);

    [[nodiscard]] bool paused() const { return pause; }

    // -- Hooks --
    void onStart() override;
    void onFrame() override;

    static void reflect(TypeBuilder<GameControll>& t);

private:
    Routine WaitFadeAnim(std::string name);
    Routine WaitRestart();
    void showLivesScreen();
    void sendEnemyHome();
    void restoreSettings();
    void hapussajabaner();
    void rrselanjutnya();
    void rrmainmenuexit();
    void rrmenang();
    void StartKillAnim(float killTime);  // "WaitKillAnim" by name
    void followCursor();
    [[nodiscard]] std::string checkConfiguration() const;

    bool pause = false;
    Ref<ads> kontrolads;
    bool cursorFree_ = false;  // the cursor as followCursor last set it
};

}  // namespace samerti
