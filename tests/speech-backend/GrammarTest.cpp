/*
 * Checks the two readers that turn text into phrases, each phrase a list of lower-case words.
 * parseGrammar takes a JSON array and either yields a grammar or refuses with a reason in its
 * error argument; parseGuardPhrases takes plain lines and returns whatever phrases it finds, with
 * no way to fail. Tables of cases feed one parameterised test per reader and outcome, and a last
 * test feeds the guard reader randomly edited text and checks only the form of what comes back.
 */
#include "speech-backend/src/Grammar.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace samerti::asr {
namespace {

using Phrases = std::vector<std::vector<std::string>>;

// The name becomes part of the test's name, so it may hold only letters and digits and must differ
// from the others in its table. listsUnknown tells whether "[unk]" stood in the array; that entry
// sets the flag and is not among the phrases.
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
    // Has to be fatal, since the lines below dereference the result.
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

// The error is only a fragment that the reported reason must contain, so the full message may say
// more.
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

// Entries are counted from 1: in the NumberEntry case the 3 is the second element, hence "entry
// 2". An array with nothing but "[unk]" is refused just like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarBad,
    ::testing::Values(BadCase{"NotJson", "[\"allahu akbar\"", "not a JSON array"},
                      BadCase{"NotAnArray", R"({"phrases": ["allahu akbar"]})", "not a JSON array"},
                      BadCase{"NumberEntry", R"(["allahu akbar", 3])", "entry 2 is not a string"},
                      BadCase{"OnlyUnknown", R"(["[unk]"])", "no phrase"},
                      BadCase{"Empty", "[]", "no phrase"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GuardCase {
    const char* name;
    // A std::string and not a C string, because one case holds a zero byte in the middle. That
    // case passes its length, 13, since the text would otherwise end after "al".
    std::string text;
    Phrases phrases;
};

class GuardPhrases : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardPhrases, Parse) { EXPECT_EQ(parseGuardPhrases(GetParam().text), GetParam().phrases); }

// In the first case "wallahu akbar # again" loses its comment and then equals the first guard in
// lower case, so it is dropped as a repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardPhrases,
    ::testing::Values(
        GuardCase{"CommentsBlanksAndRepeats",
                  "# guards\nWallahu  Akbar\n\n   \t\nwallahu akbar # again\nmin syarri ma khalaq\n",
                  {{"wallahu", "akbar"}, {"min", "syarri", "ma", "khalaq"}}},
        GuardCase{"WindowsLineEndsAndNoFinalNewline",
                  "subhanallah\r\nla ilaha illallah",
                  {{"subhanallah"}, {"la", "ilaha", "illallah"}}},
        GuardCase{"OnlyComments", "#a\n#b", {}},
        GuardCase{"Empty", "", {}},
        // Bytes no dictionary word holds come through as words; the recogniser leaves out any
        // guard with a word its dictionary lacks.
        GuardCase{"ZeroBytesAndHighBytes",
                  std::string("al\0lah\n\xff\xfe ma\n", 13),
                  {{std::string("al\0lah", 6)}, {"\xff\xfe", "ma"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the bytes, every guard read has words, none of them empty, in lower case and free
// of white space and comments.
TEST(GuardPhrasesMutated, AlwaysGiveWellFormedPhrases) {
    const std::string seed = "# guards\nwallahu akbar\nmin syarri ma khalaq\r\nsubhanallah\n";
    // A fixed start value gives the same 2000 texts on every run, so a failure can be repeated.
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, and the remainders and the
        // byte mask below would lean on them; the shift discards them.
        return state >> 8;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text = seed;
        for (int edits = 1 + static_cast<int>(next() % 6); edits > 0; --edits) {
            // The position may equal the size, which is a valid place to insert but not to erase
            // or overwrite, hence the checks in the other two cases. The added 1 also keeps the
            // divisor above zero should the text become empty.
            const std::size_t at = next() % (text.size() + 1);
            const char byte = static_cast<char>(next() & 0xff);
            switch (next() % 3) {
            case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            default:
                if (at < text.size()) text[at] = byte;
                break;
            }
        }
        for (const auto& phrase : parseGuardPhrases(text)) {
            ASSERT_FALSE(phrase.empty()) << text;
            for (const auto& word : phrase) {
                ASSERT_FALSE(word.empty()) << text;
                for (const char c : word) {
                    // Only A to Z count as upper case here. Zero and high bytes may stand in a
                    // word, as the last guard case above shows.
                    ASSERT_FALSE(c == '#' || c == ' ' || c == '\n' || c == '\t' || c == '\r' ||
                                 (c >= 'A' && c <= 'Z'))
                        << text;
                }
            }
        }
    }
}

}  // namespace
}  // namespace samerti::asr
