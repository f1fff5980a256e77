#include "engine/physics/Register.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Body.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scenes.h"

namespace samerti {

namespace {

std::string checkLayer(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        const int layer = j.get<int>();
        return layer >= 0 && layer < Layers::kCount ? "" : "layer " + j.dump() + " is not 0 to 31";
    }
    if (j.is_string())
        return Layers::fromName(j.get<std::string>()) >= 0
                   ? ""
                   : "unknown layer '" + j.get<std::string>() + "'";
    return "expected a layer name or number, got " + jsonKindName(j);
}

std::string checkSection(const nlohmann::json& j) {
    if (!j.is_object()) return "expected an object, got " + jsonKindName(j);
    for (const auto& [key, value] : j.items()) {
        if (key == "gravity") {
            if (!value.is_array() || value.size() != 3 ||
                !std::all_of(value.begin(), value.end(),
                             [](const nlohmann::json& v) { return v.is_number(); }))
                return "gravity: expected [x, y, z]";
        } else if (key == "ignoreLayerCollisions") {
            if (!value.is_array()) return "ignoreLayerCollisions: expected a list of layer pairs";
            for (const auto& pair : value) {
                if (!pair.is_array() || pair.size() != 2)
                    return "ignoreLayerCollisions: expected pairs such as [\"Player\", \"Item\"]";
                for (const auto& layer : pair)
                    if (std::string problem = checkLayer(layer); !problem.empty())
                        return "ignoreLayerCollisions: " + problem;
            }
        } else {
            return "unknown setting '" + key + "' (known: gravity, ignoreLayerCollisions)";
        }
    }
    return {};
}

}  // namespace

void registerPhysicsTypes() {
    Types::add<Collider>("Collider");
    Types::add<BoxCollider>("BoxCollider");
    Types::add<SphereCollider>("SphereCollider");
    Types::add<CapsuleCollider>("CapsuleCollider");
    Types::add<MeshCollider>("MeshCollider");
    Types::add<CharacterMover>("CharacterMover");
    Types::add<Body>("Body");
    Scenes::registerSection("physics", checkSection);
}

}  // namespace samerti
