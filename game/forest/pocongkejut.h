#pragma once
// pocongkejut: the closing scare. Its routine `menang` waits 4 seconds, shows the pocong with
// its scream, and 2 seconds later the win panel. The girl of the ending starts it when she
// reaches "kotak"; `mulai` (bindable) starts it too.
//
// At its creation it schedules a delayed call of `menang` by name, 2 seconds later. A delayed
// call by name runs the operation registered under that name, and calling a routine only makes
// it: it starts nothing unless handed to startRoutine. So that call shows nothing, and the win
// panel never appears on its own a few seconds after the pocong's object becomes active; only
// the girl's arrival (or `mulai`) brings it. The routine needs the pocong's object active then.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace samerti {

class AudioSource;
class SceneObject;
template <class T>
class TypeBuilder;

class pocongkejut : public Component {
public:
    static void reflect(TypeBuilder<pocongkejut>& t);

    Ref<SceneObject> objmenang;  // the win panel
    Ref<SceneObject> objpocong;  // the pocong
    Ref<AudioSource> musik;      // its scream

    void mulai();      // start the scare
    Routine menang();  // the scare and the win panel; runs only when started (see above)

    void onCreate() override;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
