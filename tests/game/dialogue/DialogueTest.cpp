// The three conversations (StoryDialogue, StoryDialogue2, StoryDialogue3) typed on their panels'
// printers, advanced with the panels' buttons as the player clicks them, played on
// tests/scenes/percakapan.json through the scenario harness.

#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/TextPrinter.h"
#include "game/dialogue/StoryDialogue.h"
#include "game/dialogue/StoryDialogue2.h"
#include "game/dialogue/StoryDialogue3.h"
#include "tests/support/Scenario.h"
#include "tests/support/UiClick.h"

namespace samerti::test {
namespace {

constexpr const char* kScene = "tests/scenes/percakapan.json";

// Shows panel `n` and plays until its first line is typed out.
TextPrinter& open(Scenario& s, int n) {
    const std::string panel = "Percakapan" + std::to_string(n);
    s.find(panel).setActive(true);
    s.frame();
    TextPrinter& printer = s.get<TextPrinter>(panel);
    return printer;
}

bool finish(Scenario& s, TextPrinter& printer) {
    return s.until([&] { return !printer.isTyping(); }, 60);
}

TEST(Dialogue, TheFirstLineIsTypedWhenThePanelFirstShows) {
    Scenario s({.scene = kScene});
    s.frames(3);
    TextPrinter& printer = s.get<TextPrinter>("Percakapan1");
    EXPECT_TRUE(printer.text().empty()) << "nothing is typed while the panel is hidden";

    open(s, 1);
    EXPECT_TRUE(printer.isTyping());
    EXPECT_EQ(printer.text(), "Mirna : Bapak siapa? dan saya sekarang ada di mana pak?");
    EXPECT_EQ(s.get<StoryDialogue>("Percakapan1").dialogueLines.size(), 12u);
    ASSERT_TRUE(finish(s, printer));
    EXPECT_EQ(s.get<UiText>("Percakapan1").visibleText(), printer.text());
    EXPECT_EQ(s.logCount("TypeText Complete"), 1);
}

// A click while a line types shows all of it without moving on; the next click types the next
// line; a click after the last line changes nothing.
TEST(Dialogue, AClickCompletesTheLineTypingAndTheNextOneTypesTheNextLine) {
    Scenario s({.scene = kScene});
    TextPrinter& printer = open(s, 2);
    const std::string first =
        "Bapak: Sekarang mata batin kamu sudah terbuka, baik dalam permainan maupun di dunia "
        "nyata.";
    ASSERT_TRUE(printer.isTyping());
    click(s, "Lanjut2");
    EXPECT_FALSE(printer.isTyping());
    EXPECT_EQ(printer.text(), first);
    EXPECT_EQ(s.get<UiText>("Percakapan2").visibleText(), first);
    EXPECT_EQ(s.logCount("TypeText Complete"), 1);

    click(s, "Lanjut2");
    EXPECT_TRUE(printer.isTyping());
    EXPECT_EQ(printer.text(), "Mirna: Terimakasih pak, saya akan segera mencari sulis.");
    EXPECT_EQ(s.get<StoryDialogue2>("Percakapan2").dialogueLines.size(), 5u);
}

// Every line of each conversation is seen with one click fewer than it has lines when each line
// is allowed to finish; the last line stays once the queue is empty.
TEST(Dialogue, EachConversationEndsOnItsLastLine) {
    struct Case {
        int panel;
        int lines;
        const char* last;
    };
    for (const Case& c : {Case{1, 13,
                               "Mirna : Baik lah pak, saya bersedia, jika itu bisa membuat saya "
                               "keluar dari alam samerti ini."},
                          Case{2, 7, "Bapak : Baiklah nak semoga kamu berhasil."},
                          Case{3, 12, "Sulih : Terimakasih banyak mbak atas bantuannya."}}) {
        SCOPED_TRACE(c.panel);
        Scenario s({.scene = kScene});
        TextPrinter& printer = open(s, c.panel);
        const std::string button = "Lanjut" + std::to_string(c.panel);
        for (int shown = 1; shown < c.lines; ++shown) {
            ASSERT_TRUE(finish(s, printer));
            EXPECT_NE(printer.text(), c.last) << "line " << shown;
            click(s, button);
        }
        ASSERT_TRUE(finish(s, printer));
        EXPECT_EQ(printer.text(), c.last);
        EXPECT_EQ(s.logCount("TypeText Complete"), c.lines);
        click(s, button);
        click(s, button);
        EXPECT_FALSE(printer.isTyping());
        EXPECT_EQ(printer.text(), c.last);
        EXPECT_EQ(s.logCount("TypeText Complete"), c.lines);
    }
}

TEST(Dialogue, ShowingThePanelAgainDoesNotStartOver) {
    Scenario s({.scene = kScene});
    TextPrinter& printer = open(s, 3);
    ASSERT_TRUE(finish(s, printer));
    click(s, "Lanjut3");
    ASSERT_TRUE(finish(s, printer));
    const std::string second = printer.text();
    s.find("Percakapan3").setActive(false);
    s.frame();
    s.find("Percakapan3").setActive(true);
    s.frames(30);
    EXPECT_EQ(printer.text(), second);
    EXPECT_EQ(s.get<StoryDialogue3>("Percakapan3").dialogueLines.size(), 10u);
}

// The no-skip advance replaces the line being typed with the next one at once.
TEST(Dialogue, TheNoSkipAdvanceReplacesTheLineBeingTyped) {
    Scenario s({.scene = kScene});
    TextPrinter& printer = open(s, 1);
    ASSERT_TRUE(printer.isTyping());
    s.get<StoryDialogue>("Percakapan1").HandlePrintNoSkipClicked();
    EXPECT_TRUE(printer.isTyping());
    EXPECT_EQ(printer.text(), "Bapak : Kamu sekarang berada di alam samerti.");
    EXPECT_EQ(s.logCount("TypeText Complete"), 0) << "the replaced line was never completed";
}

// Every printed character but a space or a line break restarts the typing sound, on the
// panel's own source; a panel without one gets one.
TEST(Dialogue, CharactersOtherThanSpacesRestartTheTypingSound) {
    Scenario s({.scene = kScene});
    ASSERT_EQ(s.find("Percakapan1").tryGet<AudioSource>(), nullptr);
    TextPrinter& printer = open(s, 1);
    s.frames(2);
    AudioSource* added = s.find("Percakapan1").tryGet<AudioSource>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->isPlaying());
    ASSERT_TRUE(finish(s, printer));

    open(s, 2);
    StoryDialogue2& script = s.get<StoryDialogue2>("Percakapan2");
    AudioSource& source = s.get<AudioSource>("Percakapan2");
    EXPECT_EQ(s.find("Percakapan2").getAll<AudioSource>().size(), 1u) << "its own source is used";
    for (const char* silent : {" ", "\n"}) {
        source.stop();
        script.HandleCharacterPrinted(silent);
        EXPECT_FALSE(source.isPlaying()) << int(silent[0]);
    }
    for (const char* heard : {"B", ",", "!", "\xc4\x81"}) {
        source.stop();
        script.HandleCharacterPrinted(heard);
        EXPECT_TRUE(source.isPlaying()) << heard;
        EXPECT_EQ(source.clip, script.printSoundEffect);
    }
}

}  // namespace
}  // namespace samerti::test
