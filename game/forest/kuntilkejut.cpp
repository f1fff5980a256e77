/*
 * Plays its screams together on start and leaves the removal to one delayed call, keeping no state
 * in between.
 */
#include "game/forest/kuntilkejut.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace samerti {

void kuntilkejut::onStart() {
    Log::info("kejut");
    // The bound on clip_.size() lets a shorter list play what it has: one clip gives one scream,
    // none gives silence.
    if (musik)
        for (size_t i = 0; i < 2 && i < clip_.size(); ++i) musik->playOneShot(clip_[i]);
    callLater("hapus", 2);
}

void kuntilkejut::hapus() {
    if (objkunti) world().destroy(*objkunti);
    world().destroy(object());
}

std::string kuntilkejut::checkConfiguration() const {
    if (clip_.size() < 2) return "field clip_: needs two screams";
    return requireSet("musik", bool(musik));
}

// "hapus" is registered under the same string that onStart passes to callLater, so a rename has to
// change both.
void kuntilkejut::reflect(TypeBuilder<kuntilkejut>& t) {
    t.field("objkunti", &kuntilkejut::objkunti)
        .field("musik", &kuntilkejut::musik)
        .field("m_Renderer", &kuntilkejut::m_Renderer)
        .field("clip_", &kuntilkejut::clip_)
        .check(&kuntilkejut::checkConfiguration)
        .method("hapus", &kuntilkejut::hapus);
}

}  // namespace samerti
