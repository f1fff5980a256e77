#pragma once
// Private to engine/anim: the small reading helpers shared by the clip and controller parsers.
// A fault is thrown as JsonFault and caught at the top of the parser, which turns it into the
// loader's error text; nothing escapes the parsers.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"  // jsonKindName

namespace samerti::anim_detail {

struct JsonFault {
    std::string message;
};

[[noreturn]] inline void fault(std::string message) { throw JsonFault{std::move(message)}; }

// `where` followed by ": " unless it is empty, for messages that may sit at the top level.
inline std::string at(const std::string& where, const std::string& message) {
    return where.empty() ? message : where + ": " + message;
}

inline void expectObject(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) fault(at(where, "expected an object, got " + jsonKindName(j)));
}

// Every key of the object `j` must be one of `allowed`: a misspelt key would otherwise be
// silently ignored.
inline void onlyKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed,
                     const std::string& where) {
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (std::string_view a : allowed) known = known || key == a;
        if (!known) fault(at(where, "unknown key '" + key + "'"));
    }
}

inline float number(const nlohmann::json& j, const std::string& where) {
    if (!j.is_number()) fault(at(where, "expected a number, got " + jsonKindName(j)));
    return j.get<float>();
}

inline const nlohmann::json& member(const nlohmann::json& j, const char* key,
                                    const std::string& where) {
    if (!j.contains(key)) fault(at(where, std::string("missing '") + key + "'"));
    return j[key];
}

inline std::string text(const nlohmann::json& j, const std::string& where) {
    if (!j.is_string() || j.get<std::string>().empty())
        fault(at(where, "expected a non-empty string, got " + j.dump()));
    return j.get<std::string>();
}

inline const nlohmann::json& array(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array()) fault(at(where, "expected a list, got " + jsonKindName(j)));
    return j;
}

}  // namespace samerti::anim_detail
