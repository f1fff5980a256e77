#pragma once
// Door: a door that opens by animation away from the side it is acted on, and its state.
//
// A door is shut while it is `locked` (it needs the item whose id is `keyID`) or while
// `locksCount` Lock objects still hold it. A shut door rattles when acted on; with keyID 1000
// it also shows the house's locked-door notice, and with keyID 50000 the forest's hint: where the
// key lies once the inner eye is open (`hutan.matabatin`), otherwise that the eye must be opened
// first, kept up until 4 seconds after the last try. Each accepted interaction flips it between
// closed (state 0) and open: state 1 when opened from side 0, state 2 from any other side; it
// closes with the clip matching how it was opened. An interaction while one of its clips plays
// is dropped. Every opening and closing switches on the startle ghost's object (`kontrolkuntil`),
// when there is one. The save game writes `locked`, `state` and `locksCount` and calls LoadState.
//
// Operations by name: InteractDoor(int), UnlockDoor(), UpdateState(), LoadState().

#include <string>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"

namespace samerti {

template <class T>
class TypeBuilder;
class kontrolhutan;
class kuntilkejut;

class Door : public Component {
public:
    Ref<kontrolhutan> hutan;  // the forest controller: its matabatin picks the 50000 hint
    Ref<UiText> txtinfo;      // where the hint of a door with keyID 50000 is written
    Ref<SceneObject> objtxt;  // the hint panel, shown for 4 seconds; optional
    Ref<kuntilkejut>
        kontrolkuntil;  // startle ghost switched on after each opening or closing; optional
    Ref<ClipPlayer> animationDoor;  // plays the door's clips
    std::string openNameA;          // opening when acted on from side 0
    std::string openNameB;          // opening when acted on from any other side
    std::string closeNameA;         // closing a door open in state 1
    std::string closeNameB;         // closing a door open in any other state
    std::string tryOpenName;        // rattling a shut door
    bool locked = false;            // the door needs its key
    Asset<AudioClip> openSound;
    Asset<AudioClip> closeSound;
    Asset<AudioClip> tryOpenSound;
    Asset<AudioClip> unlockSound;
    int keyID = 0;       // Item.itemID of the key; 1000 and 50000 add feedback
    int state = 0;       // 0 closed, 1 open from side 0, 2 open from another side
    int locksCount = 0;  // Lock objects still holding the door shut

    // Opens, closes or rattles the door, acted on from side `sideID` (0 is side A).
    void InteractDoor(int sideID);
    // Plays the unlock sound and clears `locked`; the door stays closed.
    void UnlockDoor();
    // Hands the door's body to the simulation once no lock holds it.
    void UpdateState();
    // Re-applies `state`, `locked` and `locksCount` as the save game wrote them.
    void LoadState();

    [[nodiscard]] bool shut() const { return locked || locksCount != 0; }

    void onCreate() override;

    static void reflect(TypeBuilder<Door>& t);

private:
    void matikantxt();
    void playAtDoor(const Asset<AudioClip>& clip) const;
    void play(const std::string& clip) const;
    void forestHint();
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
