/*
 * Ties the physics types to the names scene files use: one function adds the component types and
 * the section, whose fields and validity check are defined here too.
 */
#include "engine/physics/Register.h"

#include "engine/physics/Body.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSection.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneSection.h"

namespace samerti {

void PhysicsSection::reflect(RecordBuilder<PhysicsSection>& t) {
    // check() spells out the second name in its message, so rename both together.
    t.field("gravity", &PhysicsSection::gravity)
        .field("ignoreLayerCollisions", &PhysicsSection::ignoreLayerCollisions);
}

std::string PhysicsSection::check() const {
    // Stops at the first entry that isn't a pair: [["Player", "Item"], ["Player"]] reports index
    // 1. An empty list passes.
    for (size_t i = 0; i < ignoreLayerCollisions.size(); ++i)
        if (ignoreLayerCollisions[i].size() != 2)
            return "field ignoreLayerCollisions[" + std::to_string(i) +
                   "]: expected a pair such as [\"Player\", \"Item\"]";
    return {};
}

void registerPhysicsTypes() {
    Types::add<Collider>("Collider");
    Types::add<BoxCollider>("BoxCollider");
    Types::add<SphereCollider>("SphereCollider");
    Types::add<CapsuleCollider>("CapsuleCollider");
    Types::add<MeshCollider>("MeshCollider");
    Types::add<CharacterMover>("CharacterMover");
    Types::add<Body>("Body");
    // Scenes write this key, so renaming it means editing them.
    registerSection<PhysicsSection>("physics");
}

}  // namespace samerti
