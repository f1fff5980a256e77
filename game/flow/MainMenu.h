#pragma once
// MainMenu: the main menu ("MainMenu"). Its operations are bound to the menu's buttons.
//
//   Mulai      a new game: the transition, then the location select ("pilihlokasi") 1 s later
//   Lanjutkan  continue the saved game: the transition, then the level the save was written in
//   pengujian  the recitation practice ("pengujian"), at once
//   QuitGame   quits
//   suka       rate now: opens the game's page in the store; tidaksuka declines. Both close the
//              rating prompt for good.
//
// At start it sets 60 frames per second, time scale 1 and the listener volume the player chose
// (the stored "Volume", 1 when none), shows the rating prompt once the story has been finished
// ("tamat" stored) until it is answered ("sudahrating"), shows "Lanjutkan" only while a saved
// game can be continued, and shows the banner advert.
//
// A saved game can be continued while the save file (save.xml in the data folder) exists, the
// stored int "HasSaveGame" is not 0 (absent counts as 0; the save manager stores 1 with every
// save, game over stores 0) and the stored string "SaveScene" names the level it was written in
// (stored by the save manager with every save). Continuing stores "LoadGame" = 1 and "room" =
// that level and opens the loading screen; a new game stores "LoadGame" = 0.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class ads;
template <class T>
class TypeBuilder;

class MainMenu : public Component {
public:
    static void reflect(TypeBuilder<MainMenu>& t);

    // The stored settings the menu reads and writes besides those of the story.
    static constexpr const char* kSaveSceneKey = "SaveScene";
    static constexpr const char* kSaveFileName = "save.xml";

    Ref<SceneObject> objanimasi;    // the transition shown before leaving for a level
    Ref<SceneObject> objrating;     // the rating prompt
    Ref<SceneObject> objlanjutkan;  // the "Lanjutkan" button
    Ref<ads> kontroliklan;  // the advert component; no operation uses it (they ask ads::Instance)

    void onStart() override;

    void Mulai();
    void Lanjutkan();
    void pengujian();
    void QuitGame();
    void suka();
    void tidaksuka();

    // True while a saved game can be continued (see above).
    [[nodiscard]] bool adaSimpanan() const;

private:
    void periksarating();
    void mulaisekarang();
    void lanjutkansekarang();
};

}  // namespace samerti
