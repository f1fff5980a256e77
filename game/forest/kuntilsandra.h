#pragma once
// kuntilsandra: the kuntilanak in the old house that holds the girl captive. It does not move.
// At creation it registers with the controller on "Player" as the kuntilanak present (a chasing
// ghost gives way and the chase timer stays idle) and resets the step to 1. Every frame a
// recitation is possible exactly while the player stands in its zone (`kena`, written by the
// zone). Each correct step of recitation 2 hurts it for 4 seconds; the next verse follows only
// while the player is still in the zone. The reaction that finds its fourth hit frees the girl
// (`kontrolcewek`'s operation "animasiidle"), opens the talk point and removes the ghost.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioClip;
class AudioSource;
class ClipPlayer;
class SceneObject;
class Transform;
class kontrolhutan;
template <class T>
class TypeBuilder;

class kuntilsandra : public Component {
public:
    static void reflect(TypeBuilder<kuntilsandra>& t);

    Ref<SceneObject> objbatas;     // boundary destroyed at defeat
    Ref<SceneObject> objbicara;    // the talk point, activated at defeat
    Ref<SceneObject> objbatas2;    // second boundary destroyed at defeat
    Ref<SceneObject> objtxtmakan;  // shown at the fourth hit, destroyed at defeat
    Ref<Component> kontrolcewek;   // the captive girl (ceweksandra): "animasiidle" by name
    Ref<ClipPlayer> animasi;       // "sakit", "idle"
    int berapahit = 0;             // hits received
    Ref<AudioSource> musik;
    std::vector<Asset<AudioClip>> clip_;  // 0, 1 screams; 2 pain
    bool kena = false;                    // the player stands in the recitation zone
    bool kena2 = false;                   // the zone's first-entry scream has happened
    Ref<Transform> player;                // taken at creation from "Player"
    Ref<kontrolhutan> playerhutan;        // taken at creation from "Player"

    void kenabaca();   // a correct verse step hit it
    void kejut();      // the scream of the first zone entry
    void kenafalse();  // delayed: the end of a hit's reaction

    void onStart() override;
    void onFrame() override;

private:
    void cekkuntil();
    void kalah();
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
