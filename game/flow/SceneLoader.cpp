/*
 * Picks a target scene at creation, then loads it from a routine that updates the bar once per
 * frame. The target has to be set in onCreate, since the routine begun in onStart reads it.
 */
#include "game/flow/SceneLoader.h"

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"

namespace samerti {

void SceneLoader::reflect(TypeBuilder<SceneLoader>& t) {
    t.field("img", &SceneLoader::img)
        .field("spr", &SceneLoader::spr)
        .field("isStartScene", &SceneLoader::isStartScene)
        .field("mainMenuSceneName", &SceneLoader::mainMenuSceneName)
        .field("loadingBar", &SceneLoader::loadingBar);
}

void SceneLoader::onCreate() {
    objmusik = world().find("kontrolmusik");
    if (objmusik) world().destroy(*objmusik);
    const Settings& settings = world().service<Settings>();
    const std::string room = settings.getString("room");
    if (room == "hutan" && img) img->sprite = spr;
    sceneName = isStartScene ? mainMenuSceneName : room;
}

void SceneLoader::onStart() { startRoutine("LoadAsynchronously", LoadAsynchronously()); }

Routine SceneLoader::LoadAsynchronously() {
    // A "room" naming this very scene would load loading screens for ever.
    load_ = world().scenes().loadAsync(sceneName == world().scenes().activeName() ? "" : sceneName);
    while (!load_->isDone()) {
        // Progress of 0.45 gives 0.45 / 0.9 = 0.5, a half-full bar.
        if (loadingBar) loadingBar->setFillAmount(load_->progress() / 0.9f);
        // Without this wait the loop would never hand the frame back to the engine.
        co_await nextFrame();
    }
    // A failed load also counts as done, so failure is checked after the loop.
    if (load_->failed()) {
        Log::warning("loading screen: '" + sceneName + "' cannot be loaded, opening the main menu");
        world().scenes().load("MainMenu");
    }
}

}  // namespace samerti
