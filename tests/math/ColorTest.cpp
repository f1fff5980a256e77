/*
 * Checks how Color reads hex text, blends, multiplies and prints. Parsing returns an optional, so
 * malformed text gives an empty result and not a default colour.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <string_view>

namespace samerti {
namespace {

TEST(Color, ParsesHexWithAndWithoutAlpha) {
    struct Case {
        std::string_view text;
        Color expected;
    };
    // Each pair of digits is divided by 255, in either case: 1A is 26, giving 26 / 255. Without a
    // fourth pair alpha is 1.
    const Case cases[] = {
        {"#FF0000", Color::red()},
        {"#000000", Color::black()},
        {"#ffffff", Color::white()},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#00000000", Color::clear()},
        {"#7F7f7FFF", {127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1}},
        {"#1A2b3C", {26 / 255.0f, 43 / 255.0f, 60 / 255.0f, 1}},
    };
    for (const auto& c : cases) {
        const auto parsed = Color::fromHex(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(Color, RejectsMalformedHex) {
    // Six or eight digits after the # are accepted; three, four or seven are not, nor are spaces
    // around them.
    for (std::string_view text : {"", "#", "FF0000", "#FF00", "#FF0000F", "#FF0000FF00", "#GG0000",
                                  "#12345z", "#ff 000", " #ff0000", "#ff0000 "}) {
        EXPECT_FALSE(Color::fromHex(text).has_value()) << '"' << text << '"';
    }
}

TEST(Color, LerpBlendsEveryChannelWithClampedT) {
    const Color from{0, 0.5f, 1, 0};
    const Color to{1, 0.5f, 0, 1};
    EXPECT_EQ(lerp(from, to, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // A t beyond either end stops at that end's colour.
    EXPECT_EQ(lerp(from, to, 2.0f), to);
    EXPECT_EQ(lerp(from, to, -1.0f), from);
    EXPECT_EQ(Color::white() * (Color{0.5f, 0.25f, 1, 0.5f}), (Color{0.5f, 0.25f, 1, 0.5f}));
    // A plain number scales alpha too.
    EXPECT_EQ(Color::white() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(::testing::PrintToString(Color::red()), "rgba(1, 0, 0, 1)");
}

}  // namespace
}  // namespace samerti
