// The typewriter: its pace, its events, skipping, UTF-8 and game time.

#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/TextPrinter.h"
#include "engine/ui/UiText.h"

namespace samerti::test {
namespace {

// Sets up a text with its printer under the fixture's canvas and logs both events with the game
// time at which they arrive. No frame has run by the end of the constructor, so a text typed first
// thing in a test logs its first character at time 0.
class Printer : public UiFixture {
protected:
    Printer() {
        SceneObject& panel = world.create("Dialog", &canvasObject.transform());
        text = &panel.add<UiText>();
        printer = &panel.add<TextPrinter>();
        printer->characterPrinted.add(
            [this](const std::string& c) { printed.emplace_back(c, world.time().time()); });
        printer->completed.add([this] { completedAt.push_back(world.time().time()); });
    }
    void run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) step(dt);
    }
    UiText* text;
    TextPrinter* printer;
    std::vector<std::pair<std::string, double>> printed;  // character, game time
    std::vector<double> completedAt;
};

struct PaceCase {
    const char* text;
    float frame;                  // seconds
    std::vector<double> shownAt;  // per character
    double completedAt;
};

class Pace : public Printer, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pace, WaitsLongerAfterPunctuation) {
    const PaceCase& c = GetParam();
    // The -1 leaves the pace to the printer's own setting. The expected times fit 0.02 s after a
    // plain character and 0.16 s after a full stop, comma, exclamation or question mark.
    printer->typeText(c.text, -1);
    // At the shortest frame, 0.01 s, this is 0.4 s, past the latest completion expected (0.34 s).
    run(40, c.frame);
    // A wrong count ends the test here, because the loop uses the index of one list in the other.
    ASSERT_EQ(printed.size(), c.shownAt.size()) << c.text;
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(printed[i].second, c.shownAt[i], 1e-4) << c.text << " character " << i;
    ASSERT_EQ(completedAt.size(), 1u) << c.text;
    EXPECT_NEAR(completedAt[0], c.completedAt, 1e-4) << c.text;
}

// The delay after the last character counts too: "Ya." shows its full stop at 0.04 and completes
// at 0.04 + 0.16 = 0.20. With 0.05 s frames the characters of "abcd" fall due at 0, 0.02, 0.04 and
// 0.06 and the end at 0.08, so they appear in the frames at 0, 0.05, 0.05 and 0.10, and the last
// one shares its frame with the completion.
INSTANTIATE_TEST_SUITE_P(
    Texts, Pace,
    ::testing::Values(PaceCase{"ab", 0.01f, {0, 0.02}, 0.04},
                      PaceCase{"Ya.", 0.01f, {0, 0.02, 0.04}, 0.20},
                      PaceCase{"a,b", 0.01f, {0, 0.02, 0.18}, 0.20},
                      PaceCase{"!?x", 0.02f, {0, 0.16, 0.32}, 0.34},
                      // Long frames show every character that fell due in them.
                      PaceCase{"abcd", 0.05f, {0, 0.05, 0.05, 0.10}, 0.10}));

TEST_F(Printer, RevealsOneCodePointAtATime) {
    // The characters take 2, 4, 1 and 2 bytes in UTF-8, so a printer that counted bytes would cut
    // one in half. At 0.1 s each, five frames of 0.02 s bring one more.
    printer->typeText("é😀 ب", 0.1f);
    EXPECT_EQ(text->text, "é😀 ب");
    // The first character is out before any frame runs.
    EXPECT_EQ(text->visibleText(), "é");
    run(5);
    EXPECT_EQ(text->visibleText(), "é😀");
    run(5);
    EXPECT_EQ(text->visibleText(), "é😀 ");
    run(5);
    EXPECT_EQ(text->visibleText(), "é😀 ب");
    std::vector<std::string> characters;
    for (const auto& [c, at] : printed) characters.push_back(c);
    EXPECT_EQ(characters, (std::vector<std::string>{"é", "😀", " ", "ب"}));
    EXPECT_TRUE(printer->isTyping()) << "the last character's delay has not passed";
    run(5);
    EXPECT_FALSE(printer->isTyping());
    // Back at -1, the text shows in full without a limit.
    EXPECT_EQ(text->maxVisibleCharacters, -1);
}

TEST_F(Printer, SkipShowsEverythingAndCompletesOnce) {
    printer->typeText("Mirna : Haaa, tidak !");
    // One character at once and one in each of the three frames makes the 4 counted below.
    run(3);
    EXPECT_TRUE(printer->isTyping());
    printer->skip();
    EXPECT_FALSE(printer->isTyping());
    EXPECT_EQ(text->visibleText(), "Mirna : Haaa, tidak !");
    // Nothing is being typed any more, so a second skip must not raise the completed event again.
    printer->skip();
    run(20);
    EXPECT_EQ(completedAt.size(), 1u);
    EXPECT_EQ(printed.size(), 4u) << "no characters after the skip";
}

TEST_F(Printer, ANewTextReplacesTheOneBeingTyped) {
    printer->typeText("first line");
    run(2);
    printer->typeText("b");
    EXPECT_EQ(text->visibleText(), "b");
    run(5);
    EXPECT_EQ(completedAt.size(), 1u) << "the replaced line never completes";
    EXPECT_EQ(printed.back().first, "b");
    printer->typeText("");
    // No frame has run since the call: the event comes from within typeText itself.
    EXPECT_EQ(completedAt.size(), 2u) << "an empty text completes at once";
}

TEST_F(Printer, HoldsWhileTimeStands) {
    printer->typeText("abc");
    world.time().setTimeScale(0);
    run(50);
    EXPECT_EQ(printed.size(), 1u);
    world.time().setTimeScale(1);
    // The 50 frames at scale 0 added no game time, so "b" still needs its full 0.02 s, which is
    // this one frame.
    run(1);
    EXPECT_EQ(printed.size(), 2u);
    // Game time runs on here, but the printer's object is inactive and types nothing. Once it is
    // active again, the first frame brings "c" and the second the completion.
    text->object().setActive(false);
    run(50);
    EXPECT_EQ(printed.size(), 2u);
    text->object().setActive(true);
    run(2);
    EXPECT_EQ(completedAt.size(), 1u);
}

TEST_F(Printer, ListenersMaySkipAndGoWithTheirOwner) {
    SceneObject& owner = world.create("Listener");
    // Any component can own a listener; a UiRect is simply at hand.
    Component& ownerComponent = owner.add<UiRect>();
    int heard = 0;
    printer->characterPrinted.add(
        [&](const std::string& c) {
            ++heard;
            // Skips from inside the event that the printer is raising: "o" comes at once, "k" one
            // frame later, and the rest appears without events, so 2 are heard.
            if (c == "k") printer->skip();
        },
        &ownerComponent);
    printer->typeText("ok then");
    run(3);
    EXPECT_FALSE(printer->isTyping());
    EXPECT_EQ(heard, 2);
    // The listener goes with its owner, so the five characters of "again" leave the count at 2.
    world.destroyNow(owner);
    printer->typeText("again");
    run(10);
    EXPECT_EQ(heard, 2);
}

TEST_F(Printer, SceneEventListsHearTheTyping) {
    // The "@log" target names an object by its id, and that object stands later in the file than
    // the lists that use it. The argument is the fixed word "char", so the journal counts
    // characters and doesn't spell them.
    assets.write("scenes/dialog.json", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"id": "panel", "name": "Panel", "components": [
                {"type": "UiText", "fontSize": 28, "alignment": "middleLeft"},
                {"type": "TextPrinter", "secondsPerCharacter": 0.05,
                 "onCharacterPrinted": [{"target": "@log", "component": "UiTestNote",
                                         "method": "Add", "args": ["char"]}],
                 "onCompleted": [{"target": "@log", "component": "UiTestNote",
                                  "method": "Add", "args": ["done"]}]}]}]},
        {"id": "log", "name": "Log", "components": [{"type": "UiTestNote"}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("dialog"));
    TextPrinter* loaded = world.find("Panel")->tryGet<TextPrinter>();
    ASSERT_NE(loaded, nullptr);
    loaded->typeText("ab");
    run(4);  // 0.08 s: the second character only
    EXPECT_EQ(journal(), (std::vector<std::string>{"char", "char"}));
    // Two characters at 0.05 s end at 0.10 s, which is the fifth frame.
    run(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"char", "char", "done"}));
    EXPECT_EQ(world.find("Panel")->get<UiText>().alignment, TextAlign::MiddleLeft);
}

}  // namespace
}  // namespace samerti::test
