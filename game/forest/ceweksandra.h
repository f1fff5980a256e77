#pragma once
// ceweksandra: the girl held captive in the old house (Sulis). The house kuntilanak's defeat
// saves her (`animasiidle`); the talk point starts her conversation (`bicara`): the player
// freezes, the controls hide and the grave may be prayed at. Each press of the conversation's
// advance control counts (`tambahnomor`); from the 12th (its last line) the close button shows.
// Closing, behind an interstitial advert, starts both spawn timers again, sets the second
// mission text and lets the player go. Once the talk has begun, she goes when the player is more
// than 10 units away.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class ClipPlayer;
class PlayerController;
class SceneObject;
class Transform;
class UiText;
class kontrolhutan;
template <class T>
class TypeBuilder;

class ceweksandra : public Component {
public:
    static void reflect(TypeBuilder<ceweksandra>& t);

    int nomor = 0;          // presses of the third conversation's advance control
    Ref<UiText> txtmisi;    // the mission line
    Ref<Transform> player;  // for the departure distance
    Ref<PlayerController> kontrolplayer;
    Ref<kontrolhutan> playerhutan;
    Ref<SceneObject> objtutup;   // the close button
    Ref<SceneObject> objbicara;  // the third conversation's panel (StoryDialogue3)
    Ref<SceneObject> objgameui;  // the game controls
    Ref<SceneObject> objklik;    // the talk point's button
    bool selamat = false;        // saved: the house kuntilanak is defeated
    bool sudahbicara = false;    // the conversation has begun
    Ref<ClipPlayer> animasi;     // "idle"

    void animasiidle();  // saved (the house kuntilanak's defeat)
    void bicara();       // the talk begins (the talk point)
    void tambahnomor();  // one press of the conversation's advance control
    void tutup();        // the close button

    void onFrame() override;

private:
    void rrtutup();  // after the advert: timers, mission text, the player goes free
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
