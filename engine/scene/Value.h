#pragma once
// Value: an argument of an operation called by name (event lists, clip events). Scene files
// write them as JSON values: true, 3, 0.5, "text", "@objectId" or [x, y, z].

#include <string>
#include <string_view>
#include <variant>

#include "engine/math/Vec.h"
#include "engine/scene/Ref.h"

namespace samerti {

class SceneObject;

enum class ValueKind { None, Bool, Int, Float, String, Object, Vec3 };

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Vec3>;

[[nodiscard]] std::string_view valueKindName(ValueKind kind);
[[nodiscard]] ValueKind kindOf(const Value& value);

}  // namespace samerti
