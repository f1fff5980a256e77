#pragma once
// DestroyDelay: removes its scene object `destroyDelay` seconds of game time after it starts
// (a paused level, time scale 0, holds the removal).

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace samerti {

template <class T>
class TypeBuilder;

class DestroyDelay : public Component {
public:
    static void reflect(TypeBuilder<DestroyDelay>& t);

    float destroyDelay = 0;  // seconds of game time, >= 0

    void onStart() override;

private:
    Routine hapus();
};

}  // namespace samerti
