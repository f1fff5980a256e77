#pragma once
// batassandra: the trigger volumes of the old house, each with its `nomor`, for the object named
// "Player":
//   1 the house boundary: entering reveals the captive girl and the house kuntilanak, once (the
//     volume then goes);
//   2 the kuntilanak's recitation zone: entering starts recitation 2 at its current step (the
//     ghost screams on the first entry only); leaving stops listening and unmutes the sound;
//   3 the talk point beside the girl, opened by the kuntilanak's defeat: entering shows the talk
//     button, leaving hides it; `klik` (the button) stops the spawn timers and starts her talk.
// Whatever the volume refers to may already be gone (the defeat destroys the zones with the
// player inside them): that part is skipped, and the recitation zone does nothing at all once
// its kuntilanak is gone.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class SceneObject;
class ceweksandra;
class kontrolhutan;
class kuntilsandra;
template <class T>
class TypeBuilder;

class batassandra : public Component {
public:
    static void reflect(TypeBuilder<batassandra>& t);

    Ref<SceneObject> objsandra;       // the captive girl, shown by zone 1
    Ref<SceneObject> objkunti;        // the house kuntilanak, shown by zone 1
    Ref<SceneObject> objanimasiklik;  // the talk point's animated prompt
    Ref<SceneObject> objklik;         // the talk button
    bool sudahaktif = false;          // zone 1 has fired
    int nomor = 0;                    // 1 boundary, 2 recitation zone, 3 talk point
    Ref<kuntilsandra> kontrolkuntil;  // the house kuntilanak
    Ref<kontrolhutan> playerhutan;
    Ref<ceweksandra> kontrolcewek;  // the captive girl

    void klik();  // the talk point's button

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
