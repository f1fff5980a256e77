// Recognition results: the shapes the recogniser sends, the joined display text, texts that are
// not JSON objects, and the parser under mutation from a corpus (tests/game/speech/corpus).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "game/speech/RecognitionResult.h"

namespace samerti::test {
namespace {

// Writes ", " before each phrase but the first and a newline at the end. No phrases therefore give
// just "\n", and three phrases with empty texts give ", , \n", which keeps the two cases apart in
// the table below.
std::string joined(const RecognitionResult& r) {
    std::string text;
    for (size_t i = 0; i < r.Phrases.size(); ++i) text += (i ? ", " : "") + r.Phrases[i].Text;
    return text + "\n";
}

TEST(RecognitionResult, ParsesEachShapeTheRecogniserSends) {
    struct Case {
        const char* name;
        const char* json;
        std::string display;
        bool partial;
        // Compared only when the result has a phrase, so the 0 in a row without phrases is a
        // filler. In the "wrong kinds" row it does count: a confidence that is not a number must
        // read as 0.
        float firstConfidence;
    };
    const Case cases[] = {
        {"alternatives, trimmed",
         R"({"alternatives": [{"text": "  qul huwallahu ahad ", "confidence": 412.5},
            {"text": "\tqul huwallahu\n", "confidence": 300}, {"text": " allahus shamad  "}]})",
         "qul huwallahu ahad, qul huwallahu, allahus shamad\n", false, 412.5f},
        {"empty alternatives", R"({"alternatives": []})", "\n", false, 0},
        {"result", R"({"result": [{"word": "x"}], "text": " malikin nas "})", "malikin nas\n",
         false, 0},
        {"result with confidence", R"({"result": 1, "text": "a", "confidence": 0.5})", "a\n", false,
         0.5f},
        {"partial keeps its spaces", R"({"partial": " qul huwa "})", " qul huwa \n", true, 0},
        {"text alone", R"({"text": "ignored"})", "\n", false, 0},
        {"no known key", R"({"other": 1})", "\n", false, 0},
        {"wrong kinds", R"({"alternatives": [1, "x", {"text": 5, "confidence": "high"}]})",
         ", , \n", false, 0},
        {"alternatives not a list", R"({"alternatives": {"text": "x"}})", "\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecognitionResult r(c.json);
        EXPECT_EQ(joined(r), c.display);
        EXPECT_EQ(r.Partial, c.partial);
        if (!r.Phrases.empty()) {
            EXPECT_FLOAT_EQ(r.Phrases[0].Confidence, c.firstConfidence);
        }
    }
}

// Both broken JSON and sound JSON of another kind (a list, a string, a number, null) must end the
// same way: no phrases, not partial, one warning.
TEST(RecognitionResult, ATextThatIsNotAJsonObjectIsAnEmptyResultWithOneLogLine) {
    for (const char* text :
         {"", "not json", "[1, 2]", "\"text\"", "42", "{\"alternatives\": [", "null"}) {
        SCOPED_TRACE(text);
        // Made anew for each text, so the count of one below covers this text's parse alone.
        LogCapture log;
        const RecognitionResult r(text);
        EXPECT_TRUE(r.Phrases.empty());
        EXPECT_FALSE(r.Partial);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("not a JSON object", LogLevel::Warning));
    }
}

TEST(RecognitionResultFuzz, MutatedResultsNeverThrow) {
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(SAMERTI_SOURCE_DIR) / "tests/game/speech/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // With no seeds the loops below would run no rounds and the test would pass without testing
    // anything.
    ASSERT_FALSE(seeds.empty());
    // The fixed start gives the same number sequence on each run. It must not be zero: shifts and
    // exclusive-ors of zero stay zero, and every edit would then be the same.
    std::uint64_t s = 0x9e3779b97f4a7c15ULL;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    // JSON's punctuation, digits and the letters of true, false and null, so that many edits stay
    // close to valid JSON. The last two bytes break UTF-8: 0xff occurs in no valid text, and 0xc3
    // needs a continuation byte after it.
    const std::string alphabet = "{}[]\",:0123456789.eE-+ \\u\ttruefalsnl\xff\xc3";
    LogCapture quiet;  // the warnings of broken texts are expected
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 2000; ++round) {
            std::string text = seed;
            // One to four edits. An erase can empty the text, and the loop must stop then, because
            // the position is taken modulo the size.
            for (int edits = 1 + int(next() % 4); edits > 0 && !text.empty(); --edits) {
                const size_t at = next() % text.size();
                switch (next() % 3) {
                case 0: text[at] = alphabet[next() % alphabet.size()]; break;
                case 1: text.erase(at, 1 + next() % 8); break;
                default: text.insert(at, 1, alphabet[next() % alphabet.size()]);
                }
            }
            // Joining reads the text of every parsed phrase, so the check goes beyond
            // construction. A failure prints the mutated text, which can then serve as a new seed.
            EXPECT_NO_THROW({
                const RecognitionResult r(text);
                (void)joined(r);
            }) << text;
        }
    }
    // Deep nesting is not a stack overflow.
    EXPECT_NO_THROW(RecognitionResult(std::string(100000, '[') + std::string(100000, ']')));
}

}  // namespace
}  // namespace samerti::test
