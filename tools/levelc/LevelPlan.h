#pragma once
// A level plan (assets/levels/NAME.txt) and its compiler to a scene file. The format is described
// in tools/levelc/PlanFormat.md; in short, four sections:
//
//     [level]     key = value lines: cell size, wall height, materials of walls, floors, ceilings
//     [legend]    X = {JSON}: the object every letter X of the plan stands for
//     [plan]      the map, one character a cell: '#' wall, '.' floor, ' ' nothing, letters
//     [extras]    a scene JSON document merged in: objects (player, panels, UI) and sections
//
// Every mistake is refused whole with where it is: "line 14, column 9: door 'D' needs a wall on
// both sides (left and right, or above and below)". Nothing of a refused plan is written.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace samerti::levelc {

// Compiles plan text to the scene document (objects, then the extras' sections).
[[nodiscard]] Result<nlohmann::json> compilePlan(std::string_view text);

}  // namespace samerti::levelc
