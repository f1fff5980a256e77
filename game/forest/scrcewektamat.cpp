/*
 * Takes the girl from speech to walk to exit. bicara starts her voice and schedules jalansekarang,
 * which raises the flag that onFrame waits for. onFrame then moves her a step per frame until her
 * collider enters "kotak", where the scare is started and she is removed.
 */
#include "game/forest/scrcewektamat.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Vec.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/forest/pocongkejut.h"

namespace samerti {

void scrcewektamat::bicara() {
    if (musik) musik->play();
    callLater("jalansekarang", 13);
}

void scrcewektamat::jalansekarang() {
    jalan = true;
    if (animasi) animasi->play();
}

void scrcewektamat::onFrame() {
    if (!jalan || !target) return;
    Transform& self = transform();
    const Vec3 at = self.position();
    // The goal borrows her current height, so a target placed higher or lower never lifts or sinks
    // her.
    const Vec3 goal{target->position().x, at.y, target->position().z};
    // Scaled by frame time: at speed 1, a frame of 0.02 seconds moves her 0.02 units.
    self.setPosition(moveTowards(at, goal, speed * world().time().deltaTime()));
    // On arrival the goal equals her position and gives no direction to face, so she keeps her
    // last heading.
    if (distance(self.position(), goal) > 0) self.lookAt(goal);
}

void scrcewektamat::onTriggerEnter(Collider& other) {
    // A further contact while her removal is pending must not start the scare again.
    if (other.object().name() != "kotak" || object().isDestroying()) return;
    if (kontrolpocong) kontrolpocong->mulai();
    world().destroy(object());
}

std::string scrcewektamat::checkConfiguration() const {
    for (const auto& [field, set] :
         {std::pair{"kontrolpocong", bool(kontrolpocong)}, std::pair{"target", bool(target)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return "";
}

void scrcewektamat::reflect(TypeBuilder<scrcewektamat>& t) {
    using C = scrcewektamat;
    t.field("kontrolpocong", &C::kontrolpocong)
        .field("musik", &C::musik)
        .field("jalan", &C::jalan)
        .field("animasi", &C::animasi)
        .field("speed", &C::speed)
        .field("target", &C::target)
        .check(&C::checkConfiguration)
        .method("bicara", &C::bicara)
        .method("jalansekarang", &C::jalansekarang);
}

}  // namespace samerti
