// The recitation practice screen ("pengujian") played as the host plays it: the start and repeat
// controls clicked, the recogniser hearing a microphone script of synthesised speech, the
// countdown, the panels, and what the prompt says when nothing can listen.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/flow/scrkontrolbg.h"
#include "game/speech/VoskSpeechToText.h"
#include "game/speech/scrpengujian.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiClick.h"
#include "tools/asr-eval/RunProgram.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// The three phrases as a player reads their Latin lines aloud.
const char* const kSpoken[] = {"A'udzu billahi minasy syaitanir rajim",
                               "Bismillahir rahmanir rahim", "Allahu akbar"};

// Speech synthesised the way the recogniser's development set makes it: espeak-ng's Indonesian
// voice at 16 kHz, 0.5 s of quiet before and 1 s after.
fs::path synthesise(const TempFolder& dir, const std::string& name, const std::string& text) {
    // The synthesiser's output goes to a file of its own, because sox reads it while writing the
    // converted one.
    const fs::path raw = dir / (name + ".raw.wav");
    const fs::path wav = dir / (name + ".wav");
    // The second program runs only if the first succeeded. A failure is recorded but the path is
    // still returned, so the test goes on and may also report that nothing was heard. The "--"
    // ends the options, so the text cannot be taken for one, and -R makes sox's output repeatable.
    if (!asreval::runProgram(
            {"espeak-ng", "-v", "id+m1", "-s", "150", "-w", raw.string(), "--", text}) ||
        !asreval::runProgram({"sox", "-R", raw.string(), "-r", "16000", "-c", "1", "-b", "16",
                              wav.string(), "pad", "0.5", "1.0"}))
        ADD_FAILURE() << "espeak-ng or sox could not be run (tools/setup.sh installs them)";
    return wav;
}

// The practice screen with a microphone in the room; `micScript` says what the room hears. The
// data folder lies in `dir` (a scenario's own temporary folder would share its name and clear it).
struct Practice {
    // The default script holds nothing but a comment line, which gives a microphone that is
    // present yet hears no speech. Tests that pass results in by hand rely on that, since real
    // speech could change the outcome.
    explicit Practice(const TempFolder& dir, const std::string& micScript = "# a quiet room\n",
                      std::function<void(Scenario&)> beforeLoad = {})
        : s({.scene = "pengujian",
             .mic = dir.write("mic.txt", micScript).string(),
             .dataFolder = dir / "data",
             .beforeLoad = std::move(beforeLoad)}),
          screen(s.get<scrpengujian>()),
          driver(s.get<VoskSpeechToText>()) {}

    [[nodiscard]] std::string text(const char* name) const { return s.get<UiText>(name).text; }
    // Looks at the object's own active flag, not at whether its parents are active too.
    [[nodiscard]] bool shown(const char* name) const { return s.find(name).activeSelf(); }
    // Starts a run once the recogniser is ready.
    void start() {
        // A failed ASSERT leaves only this function; the calling test carries on with its
        // remaining checks.
        ASSERT_TRUE(s.until([&] { return driver.isInitialized(); }, 10))
            << "the recogniser did not start";
        click(s, "TombolMulai");
    }

    // Must stay ahead of the two references: members are initialised in the order they are
    // declared, and both are looked up in this scenario.
    Scenario s;
    scrpengujian& screen;
    VoskSpeechToText& driver;
};

TEST(Practice, WaitsOnItsInformationThenAsksForTheFirstPhrase) {
    const TempFolder dir;
    Practice p(dir);
    p.s.frame();
    EXPECT_TRUE(p.shown("Info"));
    EXPECT_TRUE(p.shown("TombolMulai"));
    // Being ready is not the same as listening: the driver reads the microphone only after the
    // start button is clicked.
    EXPECT_FALSE(p.driver.isReading());
    p.start();
    EXPECT_FALSE(p.shown("Info"));
    EXPECT_FALSE(p.shown("TombolMulai"));
    EXPECT_EQ(p.text("Sekarang"), "Ucapkan");
    // `bacaan` is the wording shown to the player, while `hasiltext` is the wording a result is
    // compared with.
    EXPECT_EQ(p.text("Ucapan"), p.screen.bacaan[0]);
    EXPECT_TRUE(p.screen.mulaihitung);
    EXPECT_TRUE(p.driver.isReading());
}

// What the router hands over: the alternatives joined with ", " and a line break.
TEST(Practice, AResultCountsWhenItHoldsTheExpectedTextAnywhereInAnyLetterCase) {
    struct Case {
        const char* result;
        bool accepted;
    };
    // The second case is accepted because the phrase stands between two other alternatives in
    // different capitals. The fourth holds two complete phrases but not the one asked for, and the
    // fifth only the beginning of it, so both are refused.
    for (const Case& c :
         {Case{"audzu billahi minasy syaithanir rajim\n", true},
          Case{"[unk], AUDZU Billahi Minasy Syaithanir Rajim, allahu akbar\n", true},
          Case{"lalu audzu billahi minasy syaithanir rajim lagi\n", true},
          Case{"bismillahir rahmanir rahim, allahu akbar\n", false}, Case{"audzu billahi\n", false},
          Case{"\n", false}}) {
        // A fresh screen for each case, because an accepted result moves on to the next phrase.
        // The folder is declared first so that it outlives the scenario using it.
        const TempFolder dir;
        Practice p(dir);
        p.start();
        // Handed straight to the screen, so only the comparison is tested and not the recogniser.
        p.screen.hasil(c.result);
        EXPECT_EQ(p.screen.nomor, c.accepted ? 1 : 0) << c.result;
        EXPECT_EQ(p.shown("Berhasil"), c.accepted) << c.result;
        // An accepted phrase is displayed in its own spelling from `bacaan`, not as the text that
        // was heard.
        EXPECT_EQ(p.text("Hasil"), c.accepted ? p.screen.bacaan[0] : "") << c.result;
        // Acceptance stops both the listening and the countdown; a refusal leaves both running, so
        // the player can simply try again.
        EXPECT_EQ(p.driver.isReading(), !c.accepted) << c.result;
        EXPECT_EQ(p.screen.mulaihitung, !c.accepted) << c.result;
    }
}

TEST(Practice, EachPhraseIsConfirmedForThreeSecondsThenTheNextIsAskedForUntilCompletion) {
    const TempFolder dir;
    Practice p(dir);
    p.start();
    for (int phrase = 0; phrase < 3; ++phrase) {
        // The expected text is taken from the screen's own field, so the test follows the scene if
        // its phrases change.
        p.screen.hasil(p.screen.hasiltext[phrase] + "\n");
        EXPECT_EQ(p.screen.nomor, phrase + 1);
        EXPECT_FALSE(p.driver.isReading());
        // 2.9 s and then 0.2 s more bracket the three seconds: the confirmation must still be up
        // at 2.9 s and gone at 3.1 s.
        p.s.seconds(2.9f);
        EXPECT_TRUE(p.shown("Berhasil")) << phrase;
        EXPECT_EQ(p.text("Hasil"), p.screen.bacaan[phrase]);
        p.s.seconds(0.2f);
        EXPECT_FALSE(p.shown("Berhasil")) << phrase;
        // After the third phrase (index 2) there is no next one to ask for; the completion panel
        // is checked after the loop instead.
        if (phrase < 2) {
            EXPECT_EQ(p.text("Sekarang"), "Sekarang Ucapkan");
            EXPECT_EQ(p.text("Ucapan"), p.screen.bacaan[phrase + 1]);
            EXPECT_EQ(p.text("Hasil"), "");
            EXPECT_TRUE(p.driver.isReading());
        }
    }
    EXPECT_TRUE(p.shown("Bisa"));
    EXPECT_EQ(p.text("Sekarang"), "");
    EXPECT_EQ(p.text("Ucapan"), "");
    EXPECT_FALSE(p.driver.isReading());
    // A result that arrives late has no phrase left to be compared with.
    p.screen.hasil(p.screen.hasiltext[2] + "\n");
    p.screen.hasil("sesuatu yang lain\n");
    // Longer than the three-second confirmation, so a follow-up wrongly started by the late
    // results would have shown by now.
    p.s.seconds(4);
    EXPECT_EQ(p.screen.nomor, 3);
    EXPECT_TRUE(p.shown("Bisa"));
    EXPECT_FALSE(p.driver.isReading());
}

TEST(Practice, OnlyTheFirstPhraseIsTimedAndItsCountdownFailsTheRunWhichCanBeRepeated) {
    const TempFolder dir;
    Practice p(dir);
    p.start();
    // Together with the 0.3 s below this makes 60.1 s, so the 60-second countdown is caught just
    // before and just after it runs out.
    p.s.seconds(59.8f);
    EXPECT_FALSE(p.shown("Gagal"));
    EXPECT_TRUE(p.driver.isReading());
    p.s.seconds(0.3f);
    EXPECT_TRUE(p.shown("Gagal"));
    EXPECT_TRUE(p.shown("TombolUlang"));
    EXPECT_FALSE(p.screen.mulaihitung);
    EXPECT_FALSE(p.driver.isReading());
    EXPECT_EQ(p.text("Sekarang"), "");
    EXPECT_EQ(p.text("Ucapan"), "");

    // Repeating goes straight back to the first phrase and listens again, without passing through
    // the start button.
    click(p.s, "TombolUlang");
    EXPECT_FALSE(p.shown("Gagal"));
    EXPECT_FALSE(p.shown("TombolUlang"));
    EXPECT_EQ(p.screen.nomor, 0);
    // The tolerance allows for the frames that have already been counted down since the click.
    EXPECT_NEAR(p.screen.hitungmundur, 60, 0.2f);
    EXPECT_EQ(p.text("Sekarang"), "Ucapkan");
    EXPECT_TRUE(p.driver.isReading());

    // Once the first phrase is in, the player may take as long as needed.
    p.screen.hasil(p.screen.hasiltext[0] + "\n");
    // Well beyond the 60 seconds of the countdown, so one that was still running would have failed
    // the run.
    p.s.seconds(90);
    EXPECT_FALSE(p.shown("Gagal"));
    EXPECT_EQ(p.text("Sekarang"), "Sekarang Ucapkan");
    EXPECT_TRUE(p.driver.isReading());
}

TEST(Practice, CompletedByRecitingTheThreePhrasesIntoTheMicrophone) {
    const TempFolder dir;
    std::string script;
    // Each script line is a start time and a sound file: the phrases begin at 2, 13 and 24 s. The
    // 11 s spacing has to leave room for the three-second confirmation, during which the driver
    // does not listen.
    for (int i = 0; i < 3; ++i)
        script += std::to_string(2 + 11 * i) + " " +
                  synthesise(dir, "bacaan" + std::to_string(i), kSpoken[i]).string() + "\n";
    Practice p(dir, script);
    p.start();
    for (int phrase = 0; phrase < 3; ++phrase) {
        ASSERT_TRUE(p.s.until([&] { return p.screen.nomor == phrase + 1; }, 11))
            << "phrase " << phrase << " not heard; the recogniser heard: " << p.text("Terdengar");
        // Searched for rather than compared whole, because the text heard may hold several
        // alternatives.
        EXPECT_NE(p.text("Terdengar").find(p.screen.hasiltext[phrase]), std::string::npos);
        EXPECT_TRUE(p.shown("Berhasil"));
        EXPECT_EQ(p.text("Hasil"), p.screen.bacaan[phrase]);
    }
    // The completion panel waits for the last confirmation to end, so the limit is a little over
    // three seconds.
    EXPECT_TRUE(p.s.until([&] { return p.shown("Bisa"); }, 3.5f));
    EXPECT_FALSE(p.shown("Gagal"));
    EXPECT_FALSE(p.driver.isReading());
}

TEST(Practice, AWrongPhraseIsNotAcceptedAndListeningGoesOn) {
    const TempFolder dir;
    // The second phrase is spoken at 2 s while the first is being asked for, and the right one
    // follows at 9 s.
    Practice p(dir, "2 " + synthesise(dir, "salah", kSpoken[1]).string() + "\n9 " +
                        synthesise(dir, "benar", kSpoken[0]).string() + "\n");
    p.start();
    ASSERT_TRUE(p.s.until([&] { return !p.text("Terdengar").empty(); }, 7)) << "nothing was heard";
    // Shows that the wrong phrase was understood correctly, so it is the comparison that refuses
    // it and not a failure to hear.
    EXPECT_NE(p.text("Terdengar").find("bismillahir rahmanir rahim"), std::string::npos)
        << p.text("Terdengar");
    EXPECT_EQ(p.screen.nomor, 0);
    EXPECT_EQ(p.text("Hasil"), "");
    EXPECT_FALSE(p.shown("Berhasil"));
    EXPECT_TRUE(p.driver.isReading());
    EXPECT_EQ(p.text("Sekarang"), "Ucapkan");
    // No button is pressed in between: the right phrase must be taken by the same run that refused
    // the wrong one.
    EXPECT_TRUE(p.s.until([&] { return p.screen.nomor == 1; }, 8)) << p.text("Terdengar");
}

TEST(Practice, ThePromptSaysWhyNothingCanListen) {
    const TempFolder dir;
    {
        // No microphone at all: the phrase is still shown.
        Scenario s({.scene = "pengujian"});
        // No wait for a ready recogniser here, unlike Practice::start().
        s.seconds(0.5f);
        click(s, "TombolMulai");
        EXPECT_EQ(s.get<UiText>("Sekarang").text, scrpengujian::kNoMicrophone);
        EXPECT_EQ(s.get<UiText>("Ucapan").text, s.get<scrpengujian>().bacaan[0]);
    }
    {
        // A recogniser library that cannot be loaded.
        Practice p(dir, "# a quiet room\n",
                   [](Scenario& s) { s.settings().setString("libvosk", "/tidak/ada/libvosk.so"); });
        // The driver reports the failure some time after the scene has loaded, so the click has to
        // wait for it. Practice::start() cannot be used, since it would wait for a recogniser that
        // never becomes ready.
        EXPECT_TRUE(p.s.until([&] { return p.driver.recitationUnavailable(); }, 10));
        click(p.s, "TombolMulai");
        EXPECT_EQ(p.text("Sekarang"), scrpengujian::kUnavailable);
        EXPECT_EQ(p.text("Ucapan"), p.screen.bacaan[0]);
    }
}

// The scene checker and the loader refuse a practice screen that lacks what its phrases need.
TEST(Practice, AScreenWithoutWhatItsThreePhrasesNeedIsRefusedWithTheFieldNamed) {
    struct Case {
        const char* fields;  // the screen's fields besides the texts
        const char* message;
    };
    // These fields are valid in each case, so the one thing left out or too short is what the
    // message must name.
    const char* const texts = R"("txtsekarang": "@t", "txtucap": "@t", "txthasil": "@t")";
    for (const Case& c :
         {Case{R"("kontrolbaca": "@stt", "hasiltext": ["a", "b"], "bacaan": ["a", "b", "c"])",
               "field hasiltext: needs an entry for each of the 3 phrases, has 2"},
          Case{R"("kontrolbaca": "@stt", "hasiltext": ["a", "b", "c"])",
               "field bacaan: needs an entry for each of the 3 phrases, has 0"},
          Case{R"("hasiltext": ["a", "b", "c"], "bacaan": ["a", "b", "c"])",
               "field kontrolbaca: not set"}}) {
        const TempFolder dir;
        // The smallest scene that can hold the screen: "@stt" and "@t" refer to the objects with
        // those ids.
        const fs::path scene = dir.write("latihan.json", std::string(R"({"objects": [
            {"id": "stt", "name": "Stt", "components": [{"type": "VoiceProcessor"},
                {"type": "VoskSpeechToText", "VoiceProcessor": "@stt", "AutoStart": false}]},
            {"id": "t", "name": "Teks", "components": [{"type": "UiText"}]},
            {"name": "Latihan", "components": [{"type": "scrpengujian", )") +
                                                             texts + ", " + c.fields + "}]}]}");
        // The scene is loaded while the Scenario is constructed, so a refusal arrives as an
        // exception; reaching the line after it means the faulty scene was accepted.
        try {
            Scenario s({.scene = scene.string(), .dataFolder = dir / "data"});
            ADD_FAILURE() << "loaded: " << c.fields;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("scrpengujian"), std::string::npos) << e.what();
        }
    }
}

TEST(Practice, OpeningItSilencesTheMenuMusicAndKembaliReturnsToTheMainMenu) {
    Scenario s({.scene = "MainMenu"});
    s.frame();
    // Establishes that the music object exists in the menu, without which its absence later would
    // prove nothing.
    ASSERT_TRUE(scrkontrolbg::instance);
    click(s, "Latihan");
    ASSERT_EQ(s.world().scenes().activeName(), "pengujian");
    s.frame();
    EXPECT_FALSE(scrkontrolbg::instance);
    EXPECT_EQ(s.tryFind("kontrolmusik"), nullptr);
    // No interstitial is ready this soon after the advert service started: back at once.
    click(s, "TombolKembali");
    EXPECT_EQ(s.world().scenes().activeName(), "MainMenu");
    s.frame();
    EXPECT_TRUE(scrkontrolbg::instance);
}

TEST(Practice, KembaliWaitsForTheInterstitialToClose) {
    const TempFolder dir;
    Practice p(dir, "# a quiet room\n", [](Scenario& s) {
        // Set before the scene loads, so the first interstitial shown is one that stays open until
        // the test closes it.
        s.ads().scriptShows({{ScriptedAdBackend::ShowOutcome::StaysOpen}});
    });
    // The advert must be loaded before Kembali is clicked; otherwise the screen returns to the
    // menu at once, as in the test above.
    ASSERT_TRUE(p.s.until([] { return ads::Instance && ads::Instance->interstitialAd; }, 2));
    p.start();
    ASSERT_TRUE(p.driver.isReading());
    click(p.s, "TombolKembali");
    // Two seconds with the advert open show that the scene change really waits for it to close and
    // is not merely delayed.
    p.s.seconds(2);
    EXPECT_EQ(p.s.world().scenes().activeName(), "pengujian");
    EXPECT_FLOAT_EQ(p.s.world().time().timeScale(), 0);  // the advert covers the game
    p.s.ads().finishOpen(false);
    EXPECT_TRUE(p.s.until([&] { return p.s.world().scenes().activeName() == "MainMenu"; }, 0.5f));
}

}  // namespace
}  // namespace samerti::test
