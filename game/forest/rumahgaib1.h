#pragma once
// rumahgaib1: the haunted house's hint texts. One per house scene, reached through `instance`:
// the start notification (gone after 10 seconds), the photo hint shown while the player stands
// in a "foto" volume until the block puzzle is solved, the locked-door text shown for 2 seconds
// each time the door with key number 1000 is tried, and the help button.
//
// Hint objects that have already been destroyed are left alone.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

template <class T>
class TypeBuilder;

class rumahgaib1 : public Component {
public:
    static inline Ref<rumahgaib1> instance;  // the last one created; empty once it is gone

    Ref<SceneObject> objtxtfoto;           // the photo hint; may be empty
    Ref<SceneObject> objbox;               // the box removed together with the photo hint
    Ref<SceneObject> objtxtpemberitahuan;  // the notification shown at level start; may be empty
    Ref<SceneObject> objtxtpintuterkunci;  // "the door is locked"
    Ref<SceneObject> objbtnbantuan;        // the help button

    // Show or hide the photo hint (the player enters or leaves a "foto" volume).
    void hidupkanfoto();
    void matikanfoto();
    // Removes the photo hint and the box (the block puzzle is solved).
    void hapusfoto();
    // Shows the locked-door text for 2 seconds.
    void hidupkanpintuterkunci();
    // Hides the locked-door text; the delayed call of hidupkanpintuterkunci.
    void matikanpintuterkunci();
    // Hides the help button (bound to an on-screen control).
    void matikanbantuan();
    // Removes the start notification 10 seconds from now.
    void matikanpemberitahuan();

    void onCreate() override;

    static void reflect(TypeBuilder<rumahgaib1>& t);

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
