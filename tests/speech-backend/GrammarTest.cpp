#include "speech-backend/src/Grammar.h"

#include <gtest/gtest.h>

namespace samerti::asr {
namespace {

using Phrases = std::vector<std::vector<std::string>>;

struct GoodCase {
    const char* name;
    const char* json;
    Phrases phrases;
    bool listsUnknown;
};

class GrammarGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GrammarGood, Parses) {
    std::string error;
    const auto grammar = parseGrammar(GetParam().json, error);
    ASSERT_TRUE(grammar) << error;
    EXPECT_EQ(grammar->phrases, GetParam().phrases);
    EXPECT_EQ(grammar->listsUnknown, GetParam().listsUnknown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarGood,
    ::testing::Values(
        GoodCase{"GameShape",
                 R"(["qul huwallahu ahad", "allahu akbar", "[unk]"])",
                 {{"qul", "huwallahu", "ahad"}, {"allahu", "akbar"}},
                 true},
        GoodCase{"NoUnknown", R"(["malikin nas"])", {{"malikin", "nas"}}, false},
        GoodCase{"LowerCasedAndSplitAtAnySpace",
                 "[\"  Allahu\\tAKBAR \"]",
                 {{"allahu", "akbar"}},
                 false},
        GoodCase{"RepeatsAndEmptiesDropped",
                 R"(["bismillahir rahmanir rahim", "", "Bismillahir rahmanir rahim", "[unk]"])",
                 {{"bismillahir", "rahmanir", "rahim"}},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* json;
    const char* error;
};

class GrammarBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(GrammarBad, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(parseGrammar(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarBad,
    ::testing::Values(BadCase{"NotJson", "[\"allahu akbar\"", "not a JSON array"},
                      BadCase{"NotAnArray", R"({"phrases": ["allahu akbar"]})", "not a JSON array"},
                      BadCase{"NumberEntry", R"(["allahu akbar", 3])", "entry 2 is not a string"},
                      BadCase{"OnlyUnknown", R"(["[unk]"])", "no phrase"},
                      BadCase{"Empty", "[]", "no phrase"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace samerti::asr
