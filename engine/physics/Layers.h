#pragma once
// Layers and layer masks: every scene object sits on one of 32 layers (SceneObject::layer).
// Physics uses them twice: a collision matrix says which layers touch each other
// (Physics::setLayersCollide), and queries take a LayerMask of the layers they may hit.
//
// Layer names are shared by every World in the process, like the component registry: the game
// names its layers once at start-up (Layers::setName) so scene files can write masks by name.
// Built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
//
// In a scene file a LayerMask field is an int (the bits), a layer name, or a list of names:
//     "interactLayers": ["Default", "Interact"]     "obstacleLayers": 1     "doorsLayer": "Door"

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace samerti {

class FieldReader;

namespace Layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
// Objects on this layer are skipped by queries that use the default mask.
inline constexpr int kIgnoreRaycast = 2;

// The layer with this name, or -1 when no layer has it.
[[nodiscard]] int fromName(std::string_view name);
// The name of `layer` (0 to 31); "" for an unnamed layer.
[[nodiscard]] std::string name(int layer);
// Names `layer` (0 to 31; others are ignored). An empty name removes it.
void setName(int layer, std::string name);

}  // namespace Layers

// A set of layers, one bit per layer.
struct LayerMask {
    std::uint32_t bits = 0;

    [[nodiscard]] static constexpr LayerMask all() { return {0xFFFFFFFFu}; }
    [[nodiscard]] static constexpr LayerMask none() { return {0}; }
    // Every layer but "Ignore Raycast": what queries use when no mask is given.
    [[nodiscard]] static constexpr LayerMask defaultRaycast() {
        return {~(1u << Layers::kIgnoreRaycast)};
    }
    [[nodiscard]] static constexpr LayerMask of(int layer) {
        return {layer >= 0 && layer < Layers::kCount ? 1u << layer : 0u};
    }
    // The mask of the named layers; unknown names are left out (see Layers::fromName).
    [[nodiscard]] static LayerMask named(std::initializer_list<std::string_view> names);

    [[nodiscard]] constexpr bool contains(int layer) const {
        return layer >= 0 && layer < Layers::kCount && (bits >> layer) & 1u;
    }
    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.bits | b.bits}; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) = default;
};

// One layer, written in a scene file as its name or its number (0 to 31).
struct Layer {
    int index = 0;
};

template <class T, class Enable>
struct FieldCodec;

template <>
struct FieldCodec<Layer, void> {
    static std::string name() { return "layer"; }
    static void read(const nlohmann::json& j, Layer& out, FieldReader& r);
};

template <>
struct FieldCodec<LayerMask, void> {
    static std::string name() { return "layer mask"; }
    static void read(const nlohmann::json& j, LayerMask& out, FieldReader& r);
};

}  // namespace samerti
