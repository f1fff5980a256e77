#pragma once
// Top-level sections of a scene file ("physics", "render", "navigation"), read through a
// record's table exactly as a component's fields are: one read serves the loader's check and the
// service that applies the section.
//
//     struct RenderSettings {
//         Color ambient; bool fog = false; ...
//         static void reflect(RecordBuilder<RenderSettings>& t);   // the keys, by name
//         std::string check() const;   // optional: "" or what is wrong between the keys
//     };
//     registerSection<RenderSettings>("render");                     // once, at start-up
//     RenderSettings s = activeSection<RenderSettings>(world.scenes(), "render");  // after a load
//
// A scene whose section does not read is refused before any of its objects is built, with
// "scene NAME.json, section render, field fogEnd: ...".

#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Scenes.h"

namespace samerti {

template <ReflectedRecord S>
void registerSection(std::string name) {
    Scenes::registerSection(std::move(name), [](const nlohmann::json& j) -> std::string {
        Result<S> read = readPlainRecord<S>(j);
        return read ? std::string() : read.error();
    });
}

// The active scene's section `name` read on top of `base`; `base` when the scene has none.
template <ReflectedRecord S>
[[nodiscard]] S activeSection(const Scenes& scenes, std::string_view name, S base = S{}) {
    const nlohmann::json* j = scenes.section(name);
    if (!j) return base;
    Result<S> read = readPlainRecord<S>(*j, base);
    // The loader refuses a scene whose section does not read, so this is the checked section.
    return read ? std::move(*read) : base;
}

}  // namespace samerti
