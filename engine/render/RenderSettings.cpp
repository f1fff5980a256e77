#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

namespace samerti {
namespace {

// Colours are written as in component fields: "#RRGGBB(AA)" or [r, g, b(, a)] in 0..1.
bool readColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        if (auto c = Color::fromHex(j.get<std::string>())) {
            out = *c;
            return true;
        }
        return false;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

std::string read(const nlohmann::json& section, RenderSettings& s) {
    if (!section.is_object()) return "expected an object";
    for (const auto& [key, value] : section.items()) {
        if (key == "ambient" || key == "fogColor") {
            if (!readColor(value, key == "ambient" ? s.ambient : s.fogColor))
                return key + ": expected a colour, \"#RRGGBB\" or [r, g, b]";
        } else if (key == "fog") {
            if (!value.is_boolean()) return "fog: expected true or false";
            s.fog = value.get<bool>();
        } else if (key == "fogStart" || key == "fogEnd") {
            if (!value.is_number() || value.get<float>() < 0)
                return key + ": expected a number >= 0";
            (key == "fogStart" ? s.fogStart : s.fogEnd) = value.get<float>();
        } else {
            return "unknown key '" + key + "' (known: ambient, fog, fogColor, fogStart, fogEnd)";
        }
    }
    if (s.fogEnd <= s.fogStart) return "fogEnd: expected a number above fogStart";
    return "";
}

}  // namespace

std::string checkRenderSection(const nlohmann::json& section) {
    RenderSettings scratch;
    return read(section, scratch);
}

RenderSettings readRenderSettings(const nlohmann::json* section) {
    RenderSettings s;
    if (section && !read(*section, s).empty()) return RenderSettings{};
    return s;
}

}  // namespace samerti
