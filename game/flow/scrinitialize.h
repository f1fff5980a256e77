#pragma once
// scrinitialize: the start-up scene. It waits on a dark overlay for 5 seconds, takes the overlay
// away, waits 1 second more and opens the main menu. Both waits count game time.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

template <class T>
class TypeBuilder;

class scrinitialize : public Component {
public:
    static void reflect(TypeBuilder<scrinitialize>& t);

    Ref<SceneObject> objgelap;  // the dark overlay, deactivated after the first wait

    void onStart() override;

private:
    Routine mulai();
};

}  // namespace samerti
