#pragma once
// cewekanimasihutan: the forest intro. Unless the stored setting "animasihutan" exists, it stops
// the background music and plays its cut-scene: her line 4 seconds in; after `waktutunggu`
// seconds the animation object; 2 seconds later the loading overlay, the background music, the
// player and the controls (the cut-scene's girl goes); 5 seconds later the overlay goes and the
// screen brightens ("terang"); 2 seconds later the animation object and the intro go.
//
// The player object (and the forest controller on it) is inactive in the scene until then.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

class AudioSource;
class ClipPlayer;
class GameControll;
class SceneObject;
template <class T>
class TypeBuilder;

class cewekanimasihutan : public Component {
public:
    static void reflect(TypeBuilder<cewekanimasihutan>& t);

    Ref<GameControll> gm;         // the level's controller; nothing is asked of it
    Ref<ClipPlayer> animasi;      // the brightening clip "terang"
    Ref<AudioSource> musik;       // her spoken line
    Ref<AudioSource> musikbg;     // the level's background music
    Ref<SceneObject> objplayer;   // the player, inactive during the intro
    Ref<SceneObject> objui;       // the game controls, inactive during the intro
    Ref<SceneObject> objanimasi;  // the intro's animation object
    Ref<SceneObject> objcewek;    // the girl of the cut-scene
    Ref<SceneObject> objloading;  // the loading overlay
    float waktutunggu = 0;        // seconds before the cut-scene's first step

    void bicara();  // delayed: logs "bicara" and plays her line

    void onStart() override;

private:
    Routine selesai();
    void aktifkan();  // music, player and controls on; the cut-scene's girl goes
};

}  // namespace samerti
