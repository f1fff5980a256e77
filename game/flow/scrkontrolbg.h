#pragma once
// scrkontrolbg: the menu music. The first music object to start becomes the class-shared
// `instance` and survives scene changes; a copy arriving later (the main menu reloaded) removes
// itself at once, so at most one plays. hapus() removes the music; `instance` is then left to
// read empty, and the next music object that starts takes its place.
//
// The music itself is an AudioSource on the same object.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

template <class T>
class TypeBuilder;

class scrkontrolbg : public Component {
public:
    static void reflect(TypeBuilder<scrkontrolbg>& t);

    // The surviving music object's component; empty until one starts, and once it is removed.
    static Ref<scrkontrolbg> instance;

    void onStart() override { janganhapus(); }

    // Removes this music object.
    void hapus();
    // Keeps this music object across scene loads, or removes it when another one already plays.
    void janganhapus();
};

}  // namespace samerti
