#pragma once
// The two control schemes. The player's `pc` flag picks one: true is PC.

#include <array>
#include <utility>

namespace samerti {

enum class ControllerMode { PC = 0, Android = 1 };
constexpr auto enumEntries(ControllerMode) {
    return std::array{std::pair{"PC", ControllerMode::PC},
                      std::pair{"Android", ControllerMode::Android}};
}

}  // namespace samerti
