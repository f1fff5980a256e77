/*
 * Plays the scare as one timed routine, which mulai hands to startRoutine.
 */
#include "game/forest/pocongkejut.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

void pocongkejut::onCreate() { callLater("menang", 2); }

void pocongkejut::mulai() { startRoutine("menang", menang()); }

// Counted from the start, the pocong and scream come at 4 seconds and the panel at 6. Each
// reference is tested after its wait, so an object removed meanwhile is skipped.
Routine pocongkejut::menang() {
    co_await seconds(4);
    if (objpocong) objpocong->setActive(true);
    if (musik) musik->play();
    co_await seconds(2);
    if (objmenang) objmenang->setActive(true);
}

// musik is not required: without it the scare runs silently.
std::string pocongkejut::checkConfiguration() const {
    for (const auto& [field, set] :
         {std::pair{"objmenang", bool(objmenang)}, std::pair{"objpocong", bool(objpocong)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

void pocongkejut::reflect(TypeBuilder<pocongkejut>& t) {
    using C = pocongkejut;
    t.field("objmenang", &C::objmenang)
        .field("objpocong", &C::objpocong)
        .field("musik", &C::musik)
        .check(&C::checkConfiguration)
        .method("mulai", &C::mulai)
        .method("menang", &C::menang);
}

}  // namespace samerti
