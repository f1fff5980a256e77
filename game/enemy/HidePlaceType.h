#pragma once
// HidePlaceType: what kind of furniture a hide place is; it decides how the hunting ghost
// attacks a player it finds there. Stored as an int (bed 0, chest 1).

#include <array>
#include <utility>

namespace samerti {

enum class HidePlaceType { bed = 0, chest = 1 };

constexpr auto enumEntries(HidePlaceType) {
    return std::array{std::pair{"bed", HidePlaceType::bed},
                      std::pair{"chest", HidePlaceType::chest}};
}

}  // namespace samerti
