#pragma once
// scrkuburan: Laras's grave. Once her sister's talk has begun (`bacakuburan`), stepping onto the
// grave while no kuntilanak is present shows the read button (a kuntilanak is looked for only
// on stepping on). Reading (`bacadoa`) starts the three-step prayer (recitation 3): the spawn
// timers stop, chasing ghosts remove themselves, the player stays frozen with the controls
// hidden through the ending. When the forest controller finds the third step (`selesai`): the
// ending effect, then 1 second later the ending object, then 1 second later the girl of the
// ending speaks. In runs started with the host's --dev switch, L finishes the prayer at once.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

class AudioSource;
class PlayerController;
class SceneObject;
class kontrolhutan;
class scrcewektamat;
template <class T>
class TypeBuilder;

class scrkuburan : public Component {
public:
    static void reflect(TypeBuilder<scrkuburan>& t);

    Ref<AudioSource> musikbg;              // the background music
    Ref<scrcewektamat> kontrolcewektamat;  // the girl of the ending
    Ref<SceneObject> objefektamat;         // the ending effect
    Ref<SceneObject> objtamat;             // the ending
    bool sudahbaca = false;                // the prayer has begun
    Ref<PlayerController> kontrolplayer;
    Ref<kontrolhutan> playerhutan;
    Ref<SceneObject> objgameui;  // the game controls
    Ref<SceneObject> objbaca;    // the read button

    void bacadoa();  // the read button: the prayer begins
    void selesai();  // the prayer's third step was passed: the ending

    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    Routine jalantamat();
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
