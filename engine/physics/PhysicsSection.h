#pragma once
// Private to engine/physics: the "physics" section of a scene file.
//
//     "physics": {"gravity": [0, -9.81, 0],
//                 "ignoreLayerCollisions": [["Player", "Item"], ["Enemy", 9]]}
//
// Every key is optional. Read with activeSection (engine/scene/SceneSection.h).

#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"

namespace samerti {

template <class R>
class RecordBuilder;

struct PhysicsSection {
    Vec3 gravity{0, -9.81f, 0};                             // m/s²
    std::vector<std::vector<Layer>> ignoreLayerCollisions;  // pairs of layers that never touch

    static void reflect(RecordBuilder<PhysicsSection>& t);
    [[nodiscard]] std::string check() const;  // every entry a pair
};

}  // namespace samerti
