#pragma once
// scrlevel: the location select ("pilihlokasi"). Its operations are bound to the buttons; each
// shows the transition and changes scene 1 s later (game time).
//
//   rumah  the haunted house, through its intro ("rumahanimasi")
//   hutan  the forest: stores "room" = "hutan" and opens the loading screen ("LoadScene")
//   menu   back to the main menu
//
// At start it sets time scale 1 and the player's listener volume (the stored "Volume", 1 when
// none), offers the forest only once the house has been left through its "next" exit (the key
// "rumah" is stored, whatever its value) and shows the banner advert.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

template <class T>
class TypeBuilder;

class scrlevel : public Component {
public:
    static void reflect(TypeBuilder<scrlevel>& t);

    Ref<SceneObject> objanimasi;  // the transition shown before any scene change
    Ref<SceneObject> objhutan;    // the forest choice, shown once the forest is unlocked

    void onStart() override;

    void rumah();
    void hutan();
    void menu();

private:
    void rumahsamerti();
    void hutansamerti();
    void kembalimenu();
};

}  // namespace samerti
