/*
 * Reads colours from hex text and prints them as float channels.
 */
#include "engine/math/Color.h"

#include <ostream>

namespace samerti {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 1 and stays so when the text has only three pairs.
    float channels[4] = {1, 1, 1, 1};
    // Pair i sits at 1 + 2 * i, and the length check ensures whole pairs. For #FF8000, i runs 0 to
    // 2 and the green pair 80 gives 8 * 16 + 0 = 128, about 0.502.
    for (std::size_t i = 0; (1 + 2 * i) < text.size(); ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::ostream& operator<<(std::ostream& out, Color c) {
    return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace samerti
