/*
 * Shows a half-second apparition that gives way to a kuntilanak already present. Otherwise it
 * screams, and its removal restarts the controller's startle timer, so one apparition leads to the
 * next.
 */
#include "game/forest/kuntilkejuthutan.h"

#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/forest/kontrolhutan.h"

namespace samerti {

void kuntilkejuthutan::onStart() {
    if (SceneObject* p = world().find("Player")) playerhutan = p->tryGet<kontrolhutan>();
    // Reads the ghost slot without claiming it, so an apparition never blocks a chasing ghost.
    // Leaving here schedules no hapus and so does not restart the timer.
    if (playerhutan && playerhutan->objkuntilanak) {
        world().destroy(object());
        return;
    }
    world().service<App>().vibrate();
    if (musik)
        for (size_t i = 0; i < 2 && i < clip_.size(); ++i) musik->playOneShot(clip_[i]);
    callLater("hapus", 0.5f);
}

// The timer routine belongs to the controller, so it outlives this object. Without a controller,
// the apparition just disappears.
void kuntilkejuthutan::hapus() {
    if (objkunti) world().destroy(*objkunti);
    if (playerhutan) playerhutan->buatkuntikejutlagi();
    world().destroy(object());
}

std::string kuntilkejuthutan::checkConfiguration() const {
    if (clip_.size() < 2) return "field clip_: needs two screams";
    return requireSet("musik", bool(musik));
}

void kuntilkejuthutan::reflect(TypeBuilder<kuntilkejuthutan>& t) {
    t.field("playerhutan", &kuntilkejuthutan::playerhutan)
        .field("objkunti", &kuntilkejuthutan::objkunti)
        .field("musik", &kuntilkejuthutan::musik)
        .field("m_Renderer", &kuntilkejuthutan::m_Renderer)
        .field("clip_", &kuntilkejuthutan::clip_)
        .check(&kuntilkejuthutan::checkConfiguration)
        .method("hapus", &kuntilkejuthutan::hapus);
}

}  // namespace samerti
