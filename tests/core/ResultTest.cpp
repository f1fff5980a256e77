/*
 * Checks Result through small parsers and factories: values and messages, context added on the way
 * up, move-only values, strings as values and the void form. The two digit parsers feed the first
 * test, where a failure starts in a Result of int and ends in a Result of a vector.
 */
#include "engine/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace samerti {
namespace {

Result<int> parseDigit(char c) {
    if (c < '0' || c > '9') return fail(std::string("'") + c + "' is not a digit");
    return c - '0';
}

// A failure passes up through a Result of another type, gaining where it happened on the way.
Result<std::vector<int>> parseDigits(std::string_view text) {
    std::vector<int> digits;
    for (size_t i = 0; i < text.size(); ++i) {
        // Columns count from 1, so the x in "40x7", at index 2, is reported as column 3.
        Result<int> digit = parseDigit(text[i]).context("column " + std::to_string(i + 1));
        // failure() carries the message without the value type, which lets it convert to the
        // vector's Result.
        if (!digit) return digit.failure();
        digits.push_back(*digit);
    }
    return digits;
}

TEST(Result, HoldsTheValueOrTheMessagePassedUpWithContext) {
    Result<std::vector<int>> good = parseDigits("407");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, (std::vector<int>{4, 0, 7}));
    EXPECT_EQ(good->size(), 3u);

    // Later context goes in front, so the outermost place reads first.
    Result<std::vector<int>> bad = parseDigits("40x7").context("code.txt");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "code.txt: column 3: 'x' is not a digit");
}

TEST(Result, MovesOnlyValuesAndConvertsThemToTheDeclaredType) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    auto make = []() -> Result<std::unique_ptr<Base>> { return std::make_unique<Derived>(); };
    Result<std::unique_ptr<Base>> made = make();
    ASSERT_TRUE(made);
    // A unique_ptr cannot be copied, so value() is called on an rvalue to move it out.
    std::unique_ptr<Base> owned = std::move(made).value();
    EXPECT_NE(dynamic_cast<Derived*>(owned.get()), nullptr);
}

TEST(Result, StringValuesAreNotMistakenForMessages) {
    // Value and message are both text here; only fail() makes the second one an error.
    Result<std::string> name = std::string("Door3");
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Door3");
    Result<std::string> missing = fail("no name");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no name");
}

TEST(Result, VoidTellsSuccessFromAMessage) {
    auto check = [](bool good) -> Result<void> {
        if (!good) return fail("broken");
        return ok();
    };
    EXPECT_TRUE(check(true));
    Result<void> broken = check(false).context("save.xml");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "save.xml: broken");
    // A default-made void Result is a success, and adding context must not turn it into a failure.
    EXPECT_TRUE(Result<void>{}.context("ignored").ok());
}

}  // namespace
}  // namespace samerti
