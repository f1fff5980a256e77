#pragma once
// Registers the physics components (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// Body, CharacterMover) with their fields, and the scene section "physics":
//
//     "physics": {
//       "gravity": [0, -9.81, 0],
//       "ignoreLayerCollisions": [["Player", "Item"], [8, 9]]   // layer pairs that never touch
//     }
//
// read by the Physics service when a scene has loaded (a scene without the section gets the
// defaults). Idempotent.

namespace samerti {

void registerPhysicsTypes();

}  // namespace samerti
