// Text layout needs fonts and SDL2_ttf, not a display.
#include "engine/render/TextLayout.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <hb.h>

#include "engine/core/Log.h"

namespace samerti {
namespace {

// The opening of the verse the forest asks for, with its vowel marks.
const std::string kVerse = "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ";

// A text and the runs expected from it, in the order the text is stored.
struct RunCase {
    std::string text;
    std::vector<std::pair<std::string, TextScript>> runs;
};

// Only letters decide the script. Spaces, digits and punctuation stay with the run before them, so
// "الله 1 Allah" splits after the second space; at the start of a text they join the first run
// that follows. An empty text has no runs.
TEST(ScriptRuns, SplitsWhereTheScriptChanges) {
    const RunCase cases[] = {
        {"Bapak : Kamu sekarang berada di alam samerti.",
         {{"Bapak : Kamu sekarang berada di alam samerti.", TextScript::Latin}}},
        {kVerse, {{kVerse, TextScript::Arabic}}},
        {"  بسم", {{"  بسم", TextScript::Arabic}}},
        {"Ayat: بسم الله", {{"Ayat: ", TextScript::Latin}, {"بسم الله", TextScript::Arabic}}},
        {"الله 1 Allah", {{"الله 1 ", TextScript::Arabic}, {"Allah", TextScript::Latin}}},
        {"", {}},
    };
    for (const RunCase& c : cases) {
        const auto runs = scriptRuns(c.text);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            // Run ends are byte offsets into the UTF-8 text with the end left out, which is what
            // substr needs here.
            EXPECT_EQ(c.text.substr(runs[i].begin, runs[i].end - runs[i].begin), c.runs[i].first);
            EXPECT_EQ(runs[i].script, c.runs[i].second) << c.text;
        }
    }
    // The space in front has no direction of its own, so the first letter decides.
    EXPECT_TRUE(startsRightToLeft(" " + kVerse));
    EXPECT_FALSE(startsRightToLeft("Misi : Mencari kuburan laras"));
}

class ArabicShaping : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = defaultFontFile(TextScript::Arabic);
        if (!file) GTEST_SKIP() << "no Arabic font installed (fonts-hosny-amiri)";
        hb_blob_t* blob = hb_blob_create_from_file(file->c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        font = hb_font_create(face);
        // The font holds its own reference to the face, and the face to the blob, so both can be
        // let go here; destroying the font later frees all three.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, where no font was made.
        if (font) hb_font_destroy(font);
    }

    // Shapes `text` as the renderer's run for it is set up: its script and direction.
    std::vector<hb_glyph_info_t> shape(const std::string& text) {
        const auto runs = scriptRuns(text);
        // Only the first run's script and direction are used below, so a text of mixed scripts
        // would be shaped wrongly.
        EXPECT_EQ(runs.size(), 1u);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.c_str(), int(text.size()), 0, int(text.size()));
        // Direction and script have to be set before shaping, as they decide which joining rules
        // apply and in which order the glyphs come out.
        hb_buffer_set_direction(buffer,
                                runs[0].rightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(
            buffer, runs[0].script == TextScript::Arabic ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        // The array belongs to the buffer, so the glyphs are copied before the buffer is
        // destroyed.
        std::vector<hb_glyph_info_t> glyphs(infos, infos + count);
        hb_buffer_destroy(buffer);
        return glyphs;
    }

    hb_font_t* font = nullptr;
};

TEST_F(ArabicShaping, LettersTakeTheirJoinedFormsInsideAWord) {
    const auto isolatedBeh = shape("ب");
    const auto isolatedSeen = shape("س");
    // Each of the three letters takes two bytes in UTF-8. Clusters are byte offsets, so the
    // letters are found at 0, 2 and 4.
    const auto word = shape("بسم");  // beh initial, seen medial, meem final
    ASSERT_EQ(isolatedBeh.size(), 1u);
    ASSERT_GE(word.size(), 3u);
    // Right to left: the first letter (cluster 0) is the last glyph drawn.
    EXPECT_EQ(word.back().cluster, 0u);
    const auto behIn =
        std::find_if(word.begin(), word.end(), [](const auto& g) { return g.cluster == 0; });
    const auto seenIn =
        std::find_if(word.begin(), word.end(), [](const auto& g) { return g.cluster == 2; });
    ASSERT_NE(seenIn, word.end());
    // After shaping, codepoint holds a glyph number of the font and no longer a character, so a
    // different number for the same letter means another form of it.
    EXPECT_NE(behIn->codepoint, isolatedBeh[0].codepoint);
    EXPECT_NE(seenIn->codepoint, isolatedSeen[0].codepoint);
}

TEST_F(ArabicShaping, TheVerseRunsRightToLeft) {
    const auto glyphs = shape(kVerse);
    ASSERT_GT(glyphs.size(), 10u);
    EXPECT_GT(glyphs.front().cluster, glyphs.back().cluster);
    // Equal neighbours are allowed because a letter and its vowel marks can share one cluster; a
    // rise would mean a break in the direction.
    for (size_t i = 1; i < glyphs.size(); ++i) EXPECT_LE(glyphs[i].cluster, glyphs[i - 1].cluster);
}

// The text of each laid-out line.
std::vector<std::string> lineTexts(const TextPicture& picture) {
    std::vector<std::string> texts;
    for (const LaidLine& l : picture.lines) texts.push_back(l.text);
    return texts;
}

class TextPictures : public ::testing::Test {
protected:
    // Columns of the bitmap that hold any ink.
    static std::pair<int, int> inkColumns(const Texture& t) {
        // Without any ink the result is (width, -1), a first column after the last. The alpha
        // limit of 100 leaves out the faint edges of smoothed glyphs.
        int first = t.width, last = -1;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                if (t.pixel(x, y)[3] > 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }

    // Both fonts are asked for up front, as tests in this group mix the two scripts.
    void SetUp() override {
        if (!defaultFontFile(TextScript::Latin) || !defaultFontFile(TextScript::Arabic))
            GTEST_SKIP() << "fonts-dejavu-core and fonts-hosny-amiri are not installed";
    }

    // Made anew for each test, so fonts loaded or problems reported in one do not carry over to
    // another.
    TextRenderer text;
};

TEST_F(TextPictures, ArabicIsShapedNotDrawnLetterByLetter) {
    const auto joined = text.render(
        {.text = "بسم", .pixelSize = 40, .wrap = false, .boxWidth = 400, .boxHeight = 80});
    // A zero-width non-joiner between the letters keeps them apart: their isolated forms.
    const auto apart = text.render({.text = "ب\u200cس\u200cم",
                                    .pixelSize = 40,
                                    .wrap = false,
                                    .boxWidth = 400,
                                    .boxHeight = 80});
    ASSERT_GT(joined.bitmap.width, 0);
    // Joined and isolated forms have different widths, so equal widths would mean that the letters
    // were drawn one by one.
    EXPECT_NE(joined.bitmap.width, apart.bitmap.width);
}

TEST_F(TextPictures, ALineBeingTypedGrowsFromItsReadingStart) {
    // Half of an Arabic line sits at its right end, half of an Indonesian one at its left.
    const std::string arabic = "الرحمن الرحيم";
    // The limit is in bytes: the first word has six letters of two bytes, so the space is found at
    // 12. The bitmap keeps room for the whole line, which is why the position of the ink inside it
    // can be checked.
    const auto partArabic = text.render({.text = arabic,
                                         .visibleBytes = arabic.find(' '),
                                         .pixelSize = 32,
                                         .wrap = false,
                                         .boxWidth = 400,
                                         .boxHeight = 80});
    auto [aFirst, aLast] = inkColumns(partArabic.bitmap);
    // An empty left third shows that the hidden second word keeps its place, and ink within the
    // last 4 pixels shows that the line starts at the right.
    EXPECT_GT(aFirst, partArabic.bitmap.width / 3);
    EXPECT_GE(aLast, partArabic.bitmap.width - 4);

    const std::string latin = "Halo dunia gelap";
    const auto partLatin = text.render({.text = latin,
                                        .visibleBytes = 4,
                                        .pixelSize = 32,
                                        .wrap = false,
                                        .boxWidth = 400,
                                        .boxHeight = 80});
    auto [lFirst, lLast] = inkColumns(partLatin.bitmap);
    // The mirror case: "Halo" is the first 4 bytes and must begin at the left edge and end before
    // the middle.
    EXPECT_LE(lFirst, 4);
    EXPECT_LT(lLast, partLatin.bitmap.width / 2);
}

TEST_F(TextPictures, LinesWrapAtTheBoxWidth) {
    const std::string line =
        "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, lebih tepatnya kamu "
        "telah ke tempelan oleh kunti tersebut";
    const auto picture =
        text.render({.text = line, .pixelSize = 18, .boxWidth = 200, .boxHeight = 300});
    ASSERT_GT(picture.lines.size(), 3u);
    // Lines are measured with the default font at size 18, as they were laid out; another size
    // would make the limit of 200 meaningless.
    for (const std::string& l : lineTexts(picture)) EXPECT_LE(text.lineWidth(l, {}, 18), 200) << l;
    EXPECT_LE(picture.bitmap.width, 200);
    EXPECT_EQ(picture.lines.front().text.rfind("Bapak", 0), 0u);

    const auto unwrapped =
        text.render({.text = line, .pixelSize = 18, .wrap = false, .boxWidth = 200});
    // With wrapping off the box width no longer breaks the line, however long it is.
    EXPECT_EQ(unwrapped.lines.size(), 1u);

    // A newline breaks the line by itself and is not kept in the text of either line.
    const auto brokenByHand = text.render({.text = "Satu\nDua", .pixelSize = 18, .boxWidth = 200});
    EXPECT_EQ(lineTexts(brokenByHand), (std::vector<std::string>{"Satu", "Dua"}));
}

TEST_F(TextPictures, AWordWiderThanTheBoxStandsAlone) {
    // The long word is neither cut nor dropped when it exceeds 60 pixels, and its neighbours do
    // not share its line. The spaces at the breaks disappear from the line texts.
    const auto picture =
        text.render({.text = "a Sangatpanjangsekali b", .pixelSize = 20, .boxWidth = 60});
    EXPECT_EQ(lineTexts(picture), (std::vector<std::string>{"a", "Sangatpanjangsekali", "b"}));
}

// Glyphs of a run that are not their letter's plain (isolated) glyph.
int contextualGlyphs(const LaidRun& run) {
    // Both glyph numbers come from the same record, so a difference means that shaping replaced
    // the letter's plain form. Vowel marks and letters that do not join can stay equal, which is
    // why the verse below is only asked for more than a third.
    return int(std::count_if(run.glyphs.begin(), run.glyphs.end(),
                             [](const LaidGlyph& g) { return g.glyph != g.plain; }));
}

TEST_F(TextPictures, TheRecordShowsAVerseJoinedAndRunningRightToLeft) {
    const auto picture = text.render(
        {.text = kVerse, .pixelSize = 40, .wrap = false, .boxWidth = 900, .boxHeight = 80});
    ASSERT_EQ(picture.lines.size(), 1u);
    const LaidLine& line = picture.lines[0];
    EXPECT_TRUE(line.rightToLeft);
    ASSERT_EQ(line.runs.size(), 1u);
    // Copied because the picture is const and its runs arrive without glyphs, which are filled in
    // below.
    LaidRun run = line.runs[0];
    EXPECT_TRUE(run.arabic);
    EXPECT_TRUE(run.rightToLeft);
    EXPECT_NE(run.font.find("Amiri"), std::string::npos) << run.font;
    EXPECT_TRUE(run.glyphs.empty()) << "shaped on request only";
    // The size must match the one the picture was rendered at, or the widths compared further down
    // would differ.
    run.glyphs = text.glyphs(run, 40);
    ASSERT_GT(run.glyphs.size(), 10u);
    // Drawn from the left, the glyphs of a right-to-left run go from the verse's end to its start.
    EXPECT_GT(run.glyphs.front().cluster, run.glyphs.back().cluster);
    for (size_t i = 1; i < run.glyphs.size(); ++i)
        EXPECT_LE(run.glyphs[i].cluster, run.glyphs[i - 1].cluster);
    // The letters take their joined forms: most glyphs are not the isolated ones.
    EXPECT_GT(contextualGlyphs(run), int(run.glyphs.size()) / 3);
    // The record's glyphs are those drawn: together they are as wide as the picture's run.
    float advance = 0;
    for (const LaidGlyph& g : run.glyphs) advance += g.advance;
    // The allowance grows with the run, a quarter of a pixel per glyph plus 2: for 20 glyphs, 7
    // pixels.
    EXPECT_NEAR(advance, float(run.width), 2 + 0.25f * float(run.glyphs.size()));  // rounding

    // Letters kept apart by zero-width non-joiners keep their isolated forms.
    const auto apart = text.render({.text = "ب\u200cس\u200cم",
                                    .pixelSize = 40,
                                    .wrap = false,
                                    .boxWidth = 400,
                                    .boxHeight = 80});
    ASSERT_EQ(apart.lines.size(), 1u);
    ASSERT_EQ(apart.lines[0].runs.size(), 1u);
    const LaidRun& letters = apart.lines[0].runs[0];
    const std::vector<LaidGlyph> isolated = text.glyphs(letters, 40);
    ASSERT_GE(isolated.size(), 3u);
    // The non-joiner takes three bytes in UTF-8, so the letters start at 0, 5 and 10 and the
    // non-joiners at 2 and 7. Glyphs at the latter are passed over, since only the letters are
    // under test.
    for (const LaidGlyph& g : isolated)
        if (letters.text.compare(g.cluster, 3, "\u200c") != 0) {
            EXPECT_EQ(g.glyph, g.plain);
        }
}

TEST_F(TextPictures, TheRecordPlacesRunsInReadingOrder) {
    // The stored order of the runs and their place on screen are checked apart: in a right-to-left
    // line the first run in the text is the rightmost one.
    struct Case {
        std::string text;
        bool rightToLeft;
        std::vector<std::string> runs;  // logical order
        bool firstIsLeftmost;
    };
    const Case cases[] = {
        {"Ayat: بسم الله", false, {"Ayat: ", "بسم الله"}, true},
        {"الله 1 Allah", true, {"الله 1 ", "Allah"}, false},
    };
    for (const Case& c : cases) {
        const auto picture = text.render(
            {.text = c.text, .pixelSize = 30, .wrap = false, .boxWidth = 600, .boxHeight = 60});
        ASSERT_EQ(picture.lines.size(), 1u) << c.text;
        const LaidLine& line = picture.lines[0];
        EXPECT_EQ(line.rightToLeft, c.rightToLeft) << c.text;
        // Stops before the lines below read runs 0 and 1, which both cases expect to exist.
        ASSERT_EQ(line.runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < c.runs.size(); ++i) EXPECT_EQ(line.runs[i].text, c.runs[i]);
        EXPECT_EQ(line.runs[0].x < line.runs[1].x, c.firstIsLeftmost) << c.text;
        // The runs tile the line: the leftmost starts at 0, the other where it ends.
        const LaidRun& left = c.firstIsLeftmost ? line.runs[0] : line.runs[1];
        const LaidRun& right = c.firstIsLeftmost ? line.runs[1] : line.runs[0];
        EXPECT_EQ(left.x, 0) << c.text;
        // Equality rules out both a gap and an overlap between the two runs.
        EXPECT_EQ(right.x, left.x + left.width) << c.text;
    }
}

TEST_F(TextPictures, AnUnreadableFontIsReportedOnceAndFlagged) {
    // Has to be in place before the first render, which is the one expected to log the path.
    LogCapture log;
    const TextRequest request{
        .text = "Halo", .font = "/tidak/ada.ttf", .pixelSize = 20, .boxWidth = 100};
    EXPECT_TRUE(text.render(request).missingFont);
    // The second render is still flagged although it logs nothing new, so a caller can rely on the
    // flag in each picture.
    EXPECT_TRUE(text.render(request).missingFont);
    EXPECT_EQ(log.count("/tidak/ada.ttf"), 1);
}

}  // namespace
}  // namespace samerti
