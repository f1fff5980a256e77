/*
 * Runs the flow of a level: lives screen, pause, lost lives, game over, win and exits. A death is
 * a chain of coroutines in which each starts the next: WaitKillAnim plays the fade, WaitFadeAnim
 * takes a life and sends the enemy away, WaitRestart frees the player through Respawn. The level
 * start enters that chain at WaitRestart. Exits share one helper that shows an advert first when
 * the service exists. Most references are used untested, which relies on checkConfiguration having
 * demanded them.
 */
#include "game/flow/GameControll.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/enemy/Enemy.h"
#include "game/player/PlayerController.h"
#include "game/world/Inventory.h"

namespace samerti {

// The operation named WaitKillAnim is bound to StartKillAnim, which launches the coroutine of that
// name as a routine.
void GameControll::reflect(TypeBuilder<GameControll>& t) {
    t.field("lifeCount", &GameControll::lifeCount)
        .field("player", &GameControll::player)
        .field("inventory", &GameControll::inventory)
        .field("hideCursor", &GameControll::hideCursor)
        .field("fadeScreen", &GameControll::fadeScreen)
        .field("bloodScreen", &GameControll::bloodScreen)
        .field("lifesCountScreen", &GameControll::lifesCountScreen)
        .field("bloodPulsingAnimName", &GameControll::bloodPulsingAnimName)
        .field("bloodFadeAnimName", &GameControll::bloodFadeAnimName)
        .field("fadeOutAnimName", &GameControll::fadeOutAnimName)
        .field("fadeInAnimName", &GameControll::fadeInAnimName)
        .field("gameControllPanel", &GameControll::gameControllPanel)
        .field("pausePanel", &GameControll::pausePanel)
        .field("gameOverPanel", &GameControll::gameOverPanel)
        .field("gameWinPanel", &GameControll::gameWinPanel)
        .field("volumeSlider", &GameControll::volumeSlider)
        .field("sensitivitySlider", &GameControll::sensitivitySlider)
        .field("objkamera", &GameControll::objkamera)
        .field("objiklan", &GameControll::objiklan)
        .field("enemy", &GameControll::enemy)
        .field("enemySpawnPoints", &GameControll::enemySpawnPoints)
        .method("PauseGame", &GameControll::PauseGame)
        .method("GameOver", &GameControll::GameOver)
        .method("hiduplagi", &GameControll::hiduplagi)
        .method("GameWin", &GameControll::GameWin)
        .method("selanjutnya", &GameControll::selanjutnya)
        .method("MainMenuExit", &GameControll::MainMenuExit)
        .method("menang", &GameControll::menang)
        .method("Respawn", &GameControll::Respawn)
        .method("ScreenFade", &GameControll::ScreenFade)
        .method("ScreenBlood", &GameControll::ScreenBlood)
        .method("ConfigureApply", &GameControll::ConfigureApply)
        .method("WaitKillAnim", &GameControll::StartKillAnim)
        .check(&GameControll::checkConfiguration);
}

std::string GameControll::checkConfiguration() const {
    // enemy and enemySpawnPoints are not demanded: sendEnemyHome simply returns when there is no
    // enemy or no point to send it to.
    const std::pair<const char*, bool> references[] = {
        {"player", bool(player)},
        {"inventory", bool(inventory)},
        {"fadeScreen", bool(fadeScreen)},
        {"bloodScreen", bool(bloodScreen)},
        {"lifesCountScreen", bool(lifesCountScreen)},
        {"gameControllPanel", bool(gameControllPanel)},
        {"pausePanel", bool(pausePanel)},
        {"gameOverPanel", bool(gameOverPanel)},
        {"gameWinPanel", bool(gameWinPanel)},
        {"volumeSlider", bool(volumeSlider)},
        {"sensitivitySlider", bool(sensitivitySlider)},
        {"objkamera", bool(objkamera)},
        {"objiklan", bool(objiklan)},
    };
    for (const auto& [field, set] : references)
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    // Reached only when lifesCountScreen is known to be set. showLivesScreen takes the first child
    // and its UiText without testing, so both are proved here.
    const Transform& lives = lifesCountScreen->transform();
    if (lives.childCount() == 0 || !lives.child(0).object().tryGet<UiText>())
        return "field lifesCountScreen: its first child needs a UiText to show the lives";
    // Clips the level plays by name: a typo would leave the screen dark or the lives unshown.
    struct Wanted {
        const char* field;
        const ClipPlayer& clips;
        const std::string& name;
    };
    // Wanted holds references to its names, so the two fixed ones need strings that live as long
    // as the table.
    static const std::string fade = "Fade", livesClip = "LifesCount";
    const Wanted wanted[] = {
        {"fadeScreen", *fadeScreen, fade},
        {"fadeScreen", *fadeScreen, fadeOutAnimName},
        {"fadeScreen", *fadeScreen, fadeInAnimName},
        {"bloodScreen", *bloodScreen, bloodPulsingAnimName},
        {"bloodScreen", *bloodScreen, bloodFadeAnimName},
        {"lifesCountScreen", *lifesCountScreen, livesClip},
    };
    for (const Wanted& w : wanted)
        if (!w.clips.findClip(w.name))
            return "field " + std::string(w.field) + ": has no clip named '" + w.name + "'";
    return {};
}

// ---- Level start and every frame ------------------------------------------------------------

void GameControll::onStart() {
    if (SceneObject* service = world().find("ads")) kontrolads = service->tryGet<ads>();
    if (Input* input = world().tryService<Input>(); input && hideCursor) {
        input->setCursorVisible(false);
        input->setCursorLocked(true);
    }
    // Must come before WaitRestart is started: its wait counts game time, and a scale left at 0 by
    // a pause would hold the player locked.
    world().time().setTimeScale(1);
    // Respawn lifts this lock when the opening lives screen is over.
    player->locked = true;
    pausePanel->setActive(false);
    fadeScreen->play("Fade");
    showLivesScreen();
    startRoutine("WaitRestart", WaitRestart());
    hapussajabaner();
    restoreSettings();
}

void GameControll::restoreSettings() {
    Settings* settings = world().tryService<Settings>();
    if (!settings) return;
    // A value that is absent or stored as another kind is passed over, which leaves slider and
    // volume as the scene set them.
    if (settings->kindOf("Volume") == SettingKind::Float) {
        const float volume = settings->getFloat("Volume");
        // Set without notifying: if ConfigureApply is bound to the slider, it would run now and
        // write the sensitivity slider's value over the stored one before that is read below.
        volumeSlider->setValueWithoutNotify(volume);
        if (Audio* audio = world().tryService<Audio>()) audio->setVolume(volume);
    }
    if (settings->kindOf("Sensitivity") == SettingKind::Float) {
        const float sensitivity = settings->getFloat("Sensitivity");
        sensitivitySlider->setValueWithoutNotify(sensitivity);
        player->mouseSensetivity = sensitivity;
    }
}

void GameControll::hapussajabaner() {
    if (ads::Instance) ads::Instance->HideBannerAd();
}

void GameControll::onFrame() {
    // ControllGame
    const VirtualInput* buttons = world().tryService<VirtualInput>();
    // The same button pauses and resumes, since PauseGame toggles.
    if (buttons && buttons->wentDown("Pause")) PauseGame();
    followCursor();
}

void GameControll::followCursor() {
    if (!hideCursor) return;
    // The cursor is needed whenever a panel with something to click is showing.
    const bool free = pausePanel->activeInHierarchy() || gameOverPanel->activeInHierarchy() ||
                      gameWinPanel->activeInHierarchy() ||
                      volumeSlider->object().activeInHierarchy();
    // Input is touched only when the answer changes, not in every frame.
    if (free == cursorFree_) return;
    cursorFree_ = free;
    Input* input = world().tryService<Input>();
    if (!input) return;
    input->setCursorVisible(free);
    input->setCursorLocked(!free);
}

// ---- Pause, lives, death --------------------------------------------------------------------

void GameControll::PauseGame() {
    pause = !pause;
    pausePanel->setActive(pause);
    // A scale of 0 also holds the waits in game time, so a death or restart under way carries on
    // after the pause.
    world().time().setTimeScale(pause ? 0 : 1);
}

void GameControll::showLivesScreen() {
    // The object is switched on before its clip is played, because WaitRestart switches it off
    // each time.
    lifesCountScreen->object().setActive(true);
    lifesCountScreen->play("LifesCount");
    lifesCountScreen->transform().child(0).object().get<UiText>().text = std::to_string(lifeCount);
}

Routine GameControll::WaitRestart() {
    co_await seconds(3);
    lifesCountScreen->object().setActive(false);
    Respawn();
}

// Undoes what a hide place or a catch left on the player: the yaw limit, the hide place, the
// narrowed pitch and both locks. Nothing here moves her; after a death it is sendEnemyHome that
// puts distance between her and the enemy.
void GameControll::Respawn() {
    player->clampByY = false;
    player->hidePlace = nullptr;
    player->clampXaxis = Vec2{-90, 90};
    player->locked = false;
    player->lockedMovement = false;
    player->cameraTransform->setLocalRotation(Quat::identity());
    player->cameraAnimation->play(player->cameraIdleAnimName);
    ScreenFade(0);
}

void GameControll::StartKillAnim(float killTime) {
    startRoutine("WaitKillAnim", WaitKillAnim(killTime));
}

Routine GameControll::WaitKillAnim(float killTime) {
    co_await seconds(killTime);
    fadeScreen->play(fadeInAnimName);
    // Hands the clip's name on so that the next wait lasts exactly as long as the fade just
    // started.
    startRoutine("WaitFadeAnim", WaitFadeAnim(fadeInAnimName));
}

// The name is taken by value because the coroutine keeps its own copy across the wait; a reference
// could outlive the caller's string.
Routine GameControll::WaitFadeAnim(std::string name) {
    co_await seconds(fadeScreen->clipLength(name));
    // With lifeCount 2 a death leaves 1 and play goes on; with 1 it is game over and the count
    // stays at 1. The life is taken before showLivesScreen so that the screen shows the new
    // number.
    if (lifeCount > 1) {
        --lifeCount;
        sendEnemyHome();
        showLivesScreen();
        startRoutine("WaitRestart", WaitRestart());
    } else {
        GameOver();
    }
}

void GameControll::sendEnemyHome() {
    if (!enemy || !player) return;
    // The farthest point from which the ghost cannot see her, else the farthest of all.
    const Vec3 eyes = player->cameraTransform ? player->cameraTransform->position()
                                              : player->transform().position();
    const Physics* physics = world().tryService<Physics>();
    auto seesHer = [&](Vec3 from) {
        // Raises the point to her eye height, so the test ray runs level and a spawn point on the
        // floor is not judged by what lies along the ground.
        from.y = eyes.y;
        const float d = distance(from, eyes);
        // A point at her own position counts as seen; this also keeps the division below from a
        // zero length.
        if (!physics || d < 0.01f) return true;
        const auto hit = physics->rayCast(from, (eyes - from) / d, d, LayerMask::all(),
                                          QueryTriggers::Ignore);
        // Nothing hit on the way means a clear view.
        if (!hit || !hit->object) return true;
        // The ray may hit a part attached below the player's object, so the parents are searched
        // for her as well.
        for (const Transform* t = &hit->object->transform(); t; t = t->parent())
            if (&t->object() == &player->object()) return true;
        return false;
    };
    const Transform* far = nullptr;
    bool farSees = true;
    for (const Ref<SceneObject>& point : enemySpawnPoints) {
        if (!point) continue;
        const Vec3 at = point->transform().position();
        const bool sees = seesHer(at);
        // A hidden point beats a seen one at any distance; among equals the farther wins. With
        // points at 30 seen, 12 hidden and 20 hidden, the choice moves from 30 to 12 to 20, and a
        // seen one at 50 after that changes nothing.
        if (!far || (farSees && !sees) ||
            (sees == farSees && distance(at, eyes) > distance(far->position(), eyes))) {
            far = &point->transform();
            farSees = sees;
        }
    }
    if (!far) return;
    const Transform& home = *far;
    // Agent and transform are both moved so that they agree on where the enemy is.
    if (NavAgent* agent = enemy->object().tryGet<NavAgent>()) agent->warp(home.position());
    enemy->transform().setPosition(home.position());
    enemy->transform().setRotation(home.rotation());
    // Comes before the fields are cleared: it cancels the waits, which could otherwise write a
    // last point or a catch state into the fresh values. The fields below are the ones it does not
    // touch itself.
    enemy->RestartEnemyStats();
    enemy->seePlayer = false;
    enemy->chasePlayer = false;
    enemy->searchPlayer = false;
    enemy->searchState = 0;
    enemy->playerHidePlace = {};
    enemy->lastSawPoint = {};
    enemy->wpID = -1;  // it picks a way point anew and patrols
}

void GameControll::GameOver() {
    if (Settings* settings = world().tryService<Settings>()) settings->setInt("HasSaveGame", 0);
    Log::info("Game Over");
    gameOverPanel->setActive(true);
}

void GameControll::hiduplagi() { gameOverPanel->setActive(false); }

// States 0 and 1 just play a clip. States 2 and 3 start the death chain after 3 or 4 seconds and
// so cost a life or end the game; they are not plain fades.
void GameControll::ScreenFade(int state) {
    switch (state) {
    case 0: fadeScreen->play(fadeOutAnimName); break;
    case 1: fadeScreen->play(fadeInAnimName); break;
    case 2: StartKillAnim(3); break;
    case 3: StartKillAnim(4); break;
    default: break;
    }
}

// Values other than 0 and 1 are ignored.
void GameControll::ScreenBlood(int state) {
    if (state == 1) bloodScreen->play(bloodPulsingAnimName);
    else if (state == 0) bloodScreen->play(bloodFadeAnimName);
}

// ---- Win and the exits ----------------------------------------------------------------------

void GameControll::GameWin() {
    gameControllPanel->setActive(false);
    // followCursor notices this panel and frees the cursor if hideCursor is on.
    gameWinPanel->setActive(true);
    player->object().setActive(false);
    objkamera->setActive(true);
}

namespace {

// Leaves through an interstitial when the advert service is there, at once otherwise.
void leaveThroughAdvert(GameControll& controller, void (GameControll::*continuation)()) {
    // An advert may call back after the level is gone. The callback therefore holds a Ref and
    // tests it before calling into the controller.
    Ref<GameControll> self(controller);
    auto then = [self, continuation] {
        if (self) (self.get()->*continuation)();
    };
    // Both paths run the same callback, so the continuation does not depend on whether an advert
    // service exists.
    if (ads::Instance) ads::Instance->ShowInterstitialAd(then);
    else then();
}

}  // namespace

void GameControll::selanjutnya() { leaveThroughAdvert(*this, &GameControll::rrselanjutnya); }
void GameControll::MainMenuExit() { leaveThroughAdvert(*this, &GameControll::rrmainmenuexit); }
void GameControll::menang() { leaveThroughAdvert(*this, &GameControll::rrmenang); }

void GameControll::rrselanjutnya() {
    if (Settings* settings = world().tryService<Settings>()) settings->setString("rumah", "1");
    // An exit may be taken from the pause panel, where the scale is 0; without this the next scene
    // could begin with time standing still.
    world().time().setTimeScale(1);
    world().scenes().load("pilihlokasi");
}

void GameControll::rrmainmenuexit() {
    world().time().setTimeScale(1);
    world().scenes().load("MainMenu");
}

// Ends in the main menu like rrmainmenuexit, but stores the "tamat" setting and switches objiklan
// on first.
void GameControll::rrmenang() {
    if (Settings* settings = world().tryService<Settings>()) settings->setString("tamat", "1");
    world().time().setTimeScale(1);
    objiklan->setActive(true);
    world().scenes().load("MainMenu");
}

// ---- Settings -------------------------------------------------------------------------------

void GameControll::ConfigureApply() {
    Settings* settings = world().tryService<Settings>();
    if (!settings) return;
    // Stored as floats under the keys restoreSettings reads; it accepts no other kind, so both
    // sides must change together.
    settings->setFloat("Volume", volumeSlider->value());
    settings->setFloat("Sensitivity", sensitivitySlider->value());
    // Volume and sensitivity are applied from what the settings return, so the running level uses
    // the values that were stored.
    if (Audio* audio = world().tryService<Audio>()) audio->setVolume(settings->getFloat("Volume"));
    player->mouseSensetivity = settings->getFloat("Sensitivity");
}

}  // namespace samerti
