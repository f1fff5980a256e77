#pragma once
// SceneLoader: the loading screen. It removes the menu music (the object named "kontrolmusik"),
// shows the forest picture when the forest is coming, and loads the level named by the stored
// setting "room" in the background (or `mainMenuSceneName` on a loading screen that starts the
// game), filling `loadingBar` with the load's progress until the level replaces it.
//
// The background load reports 0 to 0.9 while it builds; the bar shows progress / 0.9, so it is
// full once only the switch remains. A level that cannot be loaded (a "room" naming no scene,
// or the loading screen itself) is logged and the main menu is opened instead, so the player is
// never left on this screen.

#include <memory>
#include <string>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/ui/UiAssets.h"

namespace samerti {

class SceneLoad;
class UiImage;
template <class T>
class TypeBuilder;

class SceneLoader : public Component {
public:
    static void reflect(TypeBuilder<SceneLoader>& t);

    Ref<SceneObject> objmusik;      // the music object found at creation (removed then)
    Ref<UiImage> img;               // the loading screen's picture
    Asset<Sprite> spr;              // the picture shown instead when the forest is loading
    bool isStartScene = false;      // true: load mainMenuSceneName instead of the level
    std::string sceneName;          // the scene being loaded
    std::string mainMenuSceneName;  // what a start-scene loading screen loads
    Ref<UiImage> loadingBar;        // filled from 0 to 1

    void onCreate() override;
    void onStart() override;

private:
    Routine LoadAsynchronously();

    std::shared_ptr<SceneLoad> load_;
};

}  // namespace samerti
