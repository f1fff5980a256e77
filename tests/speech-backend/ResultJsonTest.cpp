/*
 * Checks the JSON strings that resultJson and partialJson build, with no recogniser or model
 * involved. Where key order doesn't matter the string is parsed back and read by field; elsewhere
 * the exact text is compared.
 */
#include "speech-backend/src/ResultJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace samerti::asr {
namespace {

using nlohmann::json;

// Listed best first with falling confidences, and the expected results keep that order.
const std::vector<Alternative> kThree = {
    {"qul huwallahu ahad", 0.8}, {"allahu akbar", 0.15}, {"malikin nas", 0.05}};

TEST(ResultJson, AlternativesHoldAtMostTheAskedNumberBestFirst) {
    const json two = json::parse(resultJson(kThree, 2, false, {}));
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(two["alternatives"].size(), 2u);
    EXPECT_EQ(two["alternatives"][0]["text"], "qul huwallahu ahad");
    EXPECT_DOUBLE_EQ(two["alternatives"][0]["confidence"].get<double>(), 0.8);
    EXPECT_EQ(two["alternatives"][1]["text"], "allahu akbar");

    // Asking for five when three exist gives three entries, with no padding.
    const json five = json::parse(resultJson(kThree, 5, false, {}));
    EXPECT_EQ(five["alternatives"].size(), 3u);
}

TEST(ResultJson, ConfidenceComesBeforeTextAsTheGameReadsIt) {
    // Compared as raw text because nlohmann::json sorts its keys, so parsing would hide the order
    // in which they were written.
    EXPECT_EQ(resultJson({{"allahu akbar", 1.0}}, 3, false, {}),
              R"({"alternatives":[{"confidence":1.0,"text":"allahu akbar"}]})");
}

TEST(ResultJson, WithoutAlternativesOnlyTheBestText) {
    EXPECT_EQ(resultJson(kThree, 0, false, {}), R"({"text":"qul huwallahu ahad"})");
    // With nothing heard the key "text" is still there, holding an empty string.
    EXPECT_EQ(resultJson({}, 0, false, {}), R"({"text":""})");
}

TEST(ResultJson, WordTimesJoinTheSingleResult) {
    // Each word is given as its text, start and end, then a further number these checks leave
    // alone. Here 0.93 both ends the first word and starts the second.
    const json result = json::parse(resultJson(
        {{"allahu akbar", 1.0}}, 0, true, {{"allahu", 0.5, 0.93, 0.9}, {"akbar", 0.93, 1.4, 0.8}}));
    EXPECT_EQ(result["text"], "allahu akbar");
    ASSERT_EQ(result["result"].size(), 2u);
    EXPECT_EQ(result["result"][1]["word"], "akbar");
    EXPECT_DOUBLE_EQ(result["result"][1]["start"].get<double>(), 0.93);
    EXPECT_DOUBLE_EQ(result["result"][1]["end"].get<double>(), 1.4);
}

TEST(ResultJson, PartialKeepsItsText) {
    EXPECT_EQ(partialJson("qul huwallahu"), R"({"partial":"qul huwallahu"})");
}

}  // namespace
}  // namespace samerti::asr
