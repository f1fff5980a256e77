// The save file's text: written byte for byte as the golden files (written by hand), values read
// back exactly whatever the process locale, and damaged text refused with its line.

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "game/save/SaveDocument.h"
#include "game/save/SaveValues.h"

namespace samerti {
namespace {

// A file that can't be opened yields an empty string rather than an error, so a missing golden
// shows up as a mismatch or a refused read in the test that uses it.
std::string golden(const std::string& name) {
    // Binary mode keeps line endings untranslated, which a byte-for-byte comparison depends on.
    std::ifstream in(std::string(SAMERTI_SOURCE_DIR) + "/tests/game/save/golden/" + name,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stores the pairs in the order given. That order matters here, because the written text is
// compared byte for byte with a golden file.
SaveElement element(std::vector<std::pair<std::string, std::string>> attributes) {
    SaveElement e;
    e.attributes = std::move(attributes);
    return e;
}

using savevalues::formatBool;
using savevalues::formatFloat;
using savevalues::formatInt;

TEST(SaveText, WrittenByteForByteLikeTheGoldenFiles) {
    SaveDocument three;
    three.instances.push_back(element({{"id", "3"},
                                       {"x", formatFloat(1.5f)},
                                       {"y", formatFloat(0)},
                                       {"z", formatFloat(-2.25f)},
                                       {"rx", formatFloat(0)},
                                       {"ry", formatFloat(90)},
                                       {"rz", formatFloat(0)}}));
    three.instances.push_back(element({{"id", "7"},
                                       {"locked", formatBool(false)},
                                       {"state", formatInt(1)},
                                       {"locks", formatInt(0)}}));
    // Here state holds a bool's text while the element before it holds an int's: an attribute is
    // plain text to the document, and only the code that formats or parses it knows its kind.
    three.instances.push_back(element({{"id", "12"}, {"state", formatBool(true)}}));
    three.lifes = 2;
    EXPECT_EQ(writeSaveText(three), golden("three-objects.xml"));

    // These values stress the choice of digits. The float just above 0.1 would shorten to 0.1 at 7
    // digits and read back as its neighbour, so it needs 9. Likewise 16777216 would become
    // 16777220. Negative zero, the infinities, NaN and the smallest and largest floats cover the
    // ends of the range.
    SaveDocument floats;
    floats.instances.push_back(element({{"id", "1"},
                                        {"x", formatFloat(1e-5f)},
                                        {"y", formatFloat(-0.0f)},
                                        {"z", formatFloat(std::nextafter(0.1f, 1.0f))},
                                        {"rx", formatFloat(INFINITY)},
                                        {"ry", formatFloat(-INFINITY)},
                                        {"rz", formatFloat(NAN)}}));
    // An element with nothing but its id; the reading test below uses it to check the lookup of an
    // absent attribute.
    floats.instances.push_back(element({{"id", "2"}}));
    floats.instances.push_back(element({{"id", "4"},
                                        {"x", formatFloat(16777216.0f)},
                                        {"y", formatFloat(1e10f)},
                                        {"z", formatFloat(-359.99997f)},
                                        {"puzzleID", formatInt(5)}}));
    floats.instances.push_back(element({{"id", "5"},
                                        {"x", formatFloat(0.0001f)},
                                        {"y", formatFloat(3.4028235e38f)},
                                        {"z", formatFloat(1.4e-45f)},
                                        {"rx", formatFloat(12345678.0f)},
                                        {"ry", formatFloat(1e7f)},
                                        {"rz", formatFloat(0.3333333f)},
                                        {"lockState", formatBool(true)}}));
    floats.lifes = -1;
    EXPECT_EQ(writeSaveText(floats), golden("every-kind-of-float.xml"));

    SaveDocument empty;
    empty.lifes = 3;
    EXPECT_EQ(writeSaveText(empty), golden("nothing-saved.xml"));
}

// Every float that a save can hold reads back to the same bits, and its text is the shortest of
// the 7- and 9-digit forms that does.
TEST(SaveText, FloatsReadBackExactlyUnderACommaDecimalLocale) {
    // Passing null only queries the locale. The name is copied into a string because a later
    // setlocale call may overwrite the buffer it returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "id_ID.UTF-8"), nullptr)
        << "the Indonesian locale is missing (tools/setup.sh generates it)";
    // Proves that the locale really changes number formatting; without this, the checks below
    // could pass without ever meeting a decimal comma.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5") << "the locale should write a decimal comma";

    // 16777217 has no float of its own and rounds to 16777216 in the literal. 359.99997 would turn
    // into 360 at 7 digits, so it exercises the 9-digit form. NaN is left out because it never
    // equals itself.
    const float values[] = {1.5f,      -2.25f,     0.1f,        1e-5f,         1e-6f,
                            123456.7f, 1e10f,      16777217.0f, 3.4028235e38f, 1.17549435e-38f,
                            1.4e-45f,  359.99997f, -0.0f,       0.0f};
    for (float v : values) {
        const std::string text = formatFloat(v);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        const auto back = savevalues::parseFloat(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, v) << text;
        // Negative zero compares equal to zero, so the equality above can't notice a lost sign.
        EXPECT_EQ(std::signbit(*back), std::signbit(v)) << text;
    }
    EXPECT_EQ(formatFloat(1.5f), "1.5");
    EXPECT_EQ(*savevalues::parseFloat("1.5"), 1.5f);
    // Text with the locale's own decimal comma is refused, not cut off at 1.
    EXPECT_FALSE(savevalues::parseFloat("1,5"));

    // Repeats the check through the whole reader, still under the comma locale.
    const auto document = readSaveText(golden("three-objects.xml"));
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(*savevalues::parseFloat(*document->instances[0].find("x")), 1.5f);
    EXPECT_EQ(*savevalues::parseFloat(*document->instances[0].find("z")), -2.25f);
    std::setlocale(LC_ALL, before.c_str());
}

TEST(SaveText, SpecialValuesAndTheTextsThatAreNotValues) {
    EXPECT_TRUE(std::isnan(*savevalues::parseFloat("NaN")));
    EXPECT_EQ(*savevalues::parseFloat("INF"), INFINITY);
    EXPECT_EQ(*savevalues::parseFloat("-INF"), -INFINITY);
    EXPECT_EQ(*savevalues::parseFloat(" 2.5\n"), 2.5f);
    EXPECT_EQ(*savevalues::parseFloat("+1E+10"), 1e10f);
    // The whole text has to form a number, so a trailing x or an exponent without digits is
    // refused. So are spellings that the C library's strtof would take, such as inf, nan and 0x10,
    // and 1e99 is refused for its range instead of becoming infinity.
    for (const char* bad :
         {"", "inf", "nan", "Infinity", "1,5", "1.5x", "0x10", "1e", "+", "-", "1e99"})
        EXPECT_FALSE(savevalues::parseFloat(bad)) << '"' << bad << '"';

    EXPECT_EQ(*savevalues::parseInt("-12"), -12);
    EXPECT_EQ(*savevalues::parseInt("+7"), 7);
    // 2147483648 is one more than a 32-bit int can hold.
    for (const char* bad : {"", "1.0", "2147483648", "x", "1 2"})
        EXPECT_FALSE(savevalues::parseInt(bad)) << '"' << bad << '"';

    EXPECT_EQ(savevalues::parseBool("true"), true);
    EXPECT_EQ(savevalues::parseBool("0"), false);
    EXPECT_FALSE(savevalues::parseBool("True"));
    EXPECT_FALSE(savevalues::parseBool("yes"));
}

TEST(SaveText, ReadingKeepsDocumentOrderAndLines) {
    const auto document = readSaveText(golden("every-kind-of-float.xml"));
    ASSERT_TRUE(document) << document.error();
    // Stops the test here on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(document->instances.size(), 4u);
    EXPECT_EQ(*document->instances[2].find("id"), "4");
    EXPECT_EQ(document->instances[2].line, 4);
    // An absent attribute gives a null pointer, so callers must test the result before
    // dereferencing it when the attribute is optional.
    EXPECT_EQ(document->instances[1].find("x"), nullptr);
    EXPECT_EQ(document->lifes, -1);
}

TEST(SaveText, DamagedTextIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "line 1: not a save file"},
        {"<gen>\n  <instance id=\"3\"\n</gen>\n", "line 3: not a save file"},
        {"<save>\n  <lifes>2</lifes>\n</save>\n", "line 1: the root element is 'save', not 'gen'"},
        {"<gen>\n  <instance id=\"3\" />\n</gen>\n", "line 1: no 'lifes' element"},
        {"<gen>\n  <instance id=\"3\" />\n  <lifes>two</lifes>\n</gen>\n",
         "line 3: lifes: expected an int, got 'two'"},
        {"<gen>\n  <lifes>2</lifes>\n</gen>\n<gen />\n", "not a save file"},
    };
    for (const auto& c : cases) {
        const auto document = readSaveText(c.text);
        ASSERT_FALSE(document) << c.text;
        // Matches part of the message, which lets the last case leave out its line number.
        EXPECT_NE(document.error().find(c.message), std::string::npos) << document.error();
    }
}

}  // namespace
}  // namespace samerti

namespace samerti {
namespace {

// A bounded mutation loop over the golden saves: every damaged text is either refused with a
// line or read into a document whose values parse or are refused, never a crash or a hang.
TEST(SaveText, DamagedCopiesOfRealSavesNeverCrashTheReader) {
    const std::string seeds[] = {golden("three-objects.xml"), golden("every-kind-of-float.xml"),
                                 golden("nothing-saved.xml")};
    // A fixed start makes each run produce the same texts, so a failure can be repeated. It must
    // not be zero, because the xorshift step below would then return zero forever.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Mixes markup characters, letters, digits and two bytes outside ASCII. The array also holds a
    // terminating null, which the sizeof minus 1 below keeps out of the draw.
    const char alphabet[] = "<>/=\" \n&;!-?gensticlfdxyz0123456789.E+-INFaN\x80\xff";
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[next() % 3];
        // Makes one to four edits, stopping early once the text is empty, because the modulo by
        // its size would then divide by zero.
        for (int edits = 1 + int(next() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
            case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
            // Erases one to eight bytes; near the end, erase simply stops at the last one.
            case 1: text.erase(at, 1 + next() % 8); break;
            case 2: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
            // Doubles a stretch of up to 39 bytes, which can repeat attributes or whole tags.
            // substr returns a copy, so inserting into the same string is well defined.
            case 3: text.insert(at, text.substr(at, next() % 40)); break;
            }
        }
        const auto document = readSaveText(text);
        if (!document) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(document.error().rfind("line ", 0), 0u) << document.error();
            ++refused;
            continue;
        }
        // An edit may leave readable text with odd values, so each one goes through both parsers.
        // The results are dropped because either outcome is acceptable.
        for (const SaveElement& element : document->instances)
            for (const auto& [name, value] : element.attributes) {
                (void)savevalues::parseFloat(value);
                (void)savevalues::parseInt(value);
            }
    }
    // Guards against a loop that proves nothing because no edit ever reached the refusal path.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace samerti
