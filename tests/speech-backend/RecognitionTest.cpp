// Speech end to end through the C interface: synthesised recitations heard, other speech and
// sounds rejected, the ways of feeding audio agreeing, two recognisers on two threads.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/speech-backend/Speech.h"

namespace samerti::test {
namespace {

using nlohmann::json;

class Recognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vosk_ = new asreval::VoskLibrary(libraryPath());
        if (vosk_->ok()) {
            vosk_->set_log_level(-1);
            model_ = vosk_->model_new(modelPath().c_str());
        }
    }
    static void TearDownTestSuite() {
        if (model_ != nullptr) {
            vosk_->model_free(model_);
            model_ = nullptr;
        }
        delete vosk_;
        vosk_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(vosk_->ok()) << vosk_->error();
        ASSERT_NE(model_, nullptr);
    }

    // A recogniser as the game makes it: the game's grammar and 3 alternatives.
    static VoskRecognizer* gameRecognizer() {
        VoskRecognizer* recognizer =
            vosk_->recognizer_new_grm(model_, 16000.0f, gameGrammar().c_str());
        vosk_->recognizer_set_max_alternatives(recognizer, 3);
        return recognizer;
    }

    static std::vector<json> hear(const Samples& audio, int frame = 512) {
        VoskRecognizer* recognizer = gameRecognizer();
        auto results = recognise(*vosk_, recognizer, audio, frame);
        vosk_->recognizer_free(recognizer);
        return results;
    }

    static asreval::VoskLibrary* vosk_;
    static VoskModel* model_;
};

asreval::VoskLibrary* Recognition::vosk_ = nullptr;
VoskModel* Recognition::model_ = nullptr;

struct Spoken {
    const char* text;             // what the player reads: the Latin transliteration or Arabic
    const char* heard;            // the heard form the game looks for
    const char* voice = "id+m1";  // an Indonesian reader, or an Arabic one reading the script
};

class RecitationHeard : public Recognition, public ::testing::WithParamInterface<Spoken> {};

TEST_P(RecitationHeard, AsItsHeardFormInOneResult) {
    const auto results = hear(synthesise(GetParam().text, GetParam().voice));
    ASSERT_EQ(results.size(), 1u);
    const auto& alternatives = results[0]["alternatives"];
    ASSERT_GE(alternatives.size(), 1u);
    ASSERT_LE(alternatives.size(), 3u);
    EXPECT_EQ(alternatives[0]["text"], GetParam().heard) << results[0];
    std::vector<std::string> texts = alternativeTexts(results);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "alternatives repeat";
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, RecitationHeard,
    ::testing::Values(Spoken{"Qul huwallahu ahad", "qul huwallahu ahad"},
                      Spoken{"Malikin nas", "malikin nas"},
                      Spoken{"Bismillahir rahmanir rahim", "bismillahir rahmanir rahim"},
                      Spoken{"Lam yalid wa lam yulad", "lam yalid wa lam yulad"},
                      // Read from the Arabic script, with its case endings ("maliki nnaasi")
                      Spoken{"مَلِكِ النَّاسِ", "malikin nas", "ar+m3"},
                      Spoken{"وَلَمْ يَكُنْ لَهُ كُفُوًا أَحَدٌ", "wa lam yakul lahu kufuwan ahad", "ar+m3"}));

// Recitations as a phone hears them in a bare, reverberant room: the utterance must end when
// the reader stops, not when the room's tail dies away, and the colouring of room and
// microphone must not hide the phrase.
TEST_F(Recognition, RecitationInAReverberantRoomIsHeardWhenTheReaderStops) {
    const std::vector<std::string> room = {"reverb", "70",        "20",       "60",  "100",
                                           "5",      "0",         "highpass", "150", "lowpass",
                                           "6500",   "equalizer", "2500",     "1q",  "6"};
    struct Case {
        const char* text;
        const char* heard;
    };
    for (const Case c : {Case{"Qul huwallahu ahad", "qul huwallahu ahad"},
                         Case{"Bismillahir rahmanir rahim", "bismillahir rahmanir rahim"},
                         Case{"Malikin nas", "malikin nas"}}) {
        const auto results = hear(synthesise(c.text, "id+m1", 160, room));
        ASSERT_EQ(results.size(), 1u) << c.text;
        EXPECT_EQ(results[0]["alternatives"][0]["text"], c.heard) << results[0];
    }
}

TEST_F(Recognition, EachUtteranceIsHeardAsIfAlone) {
    // A muffled, quiet line of other speech first: what the phrase after it is normalised by
    // must come from the phrase itself, so it is heard exactly as when it comes first.
    Samples audio = synthesise("Kamu sekarang berada di alam samerti.", "id+f2", 160,
                               {"lowpass", "1200", "gain", "-8"});
    const Samples phrase = synthesise("Lam yalid wa lam yulad");
    append(audio, phrase);
    const auto alone = hear(phrase);
    const auto after = hear(audio);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), alone[0]);
}

class OtherSpeechRejected : public Recognition,
                            public ::testing::WithParamInterface<const char*> {};

// Rejected speech may come back as "[unk]" or empty, never as a phrase or a piece of one.
TEST_P(OtherSpeechRejected, AsUnknown) {
    const auto results = hear(synthesise(GetParam()));
    for (const auto& text : alternativeTexts(results)) {
        EXPECT_TRUE(text == "[unk]" || text.empty()) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Speech, OtherSpeechRejected,
                         ::testing::Values("Kamu sekarang berada di alam samerti.",
                                           "Pintunya terkunci, aku harus mencari kunci.",
                                           "Astaghfirullah", "Satu dua tiga empat lima"));

// Prayers and verses that hold a phrase's words differ from it by a sound or a word, which the
// phrase would absorb as a rejection phone; the model's guard phrases hear them as no phrase.
TEST_F(Recognition, PrayersHoldingAPhrasesWordsAreNoPhrase) {
    const std::vector<std::string> room = {"reverb",   "70",  "20",      "60",  "100",      "5",
                                           "0",        "highpass", "150", "lowpass", "6500"};
    struct Case {
        const char* text;
        const char* voice;
        std::vector<std::string> room;
    };
    // Without the guards, the two readings of the surah beside "qul audzu birabbin nas" were
    // heard as that phrase.
    for (const Case& c : {Case{"Qul a'udzu birabbil falaq", "id+f2", {}},
                          Case{"Qul a'udzu birabbil falaq", "id+m4", room},
                          Case{"Wallahu akbar", "id+m1", {}}}) {
        for (const auto& heard : alternativeTexts(hear(synthesise(c.text, c.voice, 160, c.room)))) {
            EXPECT_TRUE(heard == "[unk]" || heard.empty()) << c.text << ": " << heard;
        }
    }
}

TEST_F(Recognition, SilenceAloneCompletesNothing) { EXPECT_TRUE(hear(silence(10.0)).empty()); }

TEST_F(Recognition, ToneIsNoPhrase) {
    Samples audio = silence(0.5);
    append(audio, tone(1.0, 440.0, 6000.0));
    append(audio, silence(1.0));
    for (const auto& text : alternativeTexts(hear(audio))) {
        EXPECT_TRUE(text == "[unk]" || text.empty()) << text;
    }
}

TEST_F(Recognition, FrameLengthDoesNotChangeWhatIsHeard) {
    const Samples audio = synthesise("Allahu akbar");
    const auto game = hear(audio, 512);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(hear(audio, 37), game);
    EXPECT_EQ(hear(audio, static_cast<int>(audio.size())), game);
}

TEST_F(Recognition, BytesFloatsAndSamplesAgree) {
    const Samples audio = synthesise("Qul huwallahu ahad");
    const auto expected = hear(audio);
    ASSERT_EQ(expected.size(), 1u);

    VoskRecognizer* bytes = gameRecognizer();
    std::vector<char> raw(audio.size() * 2);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        raw[2 * i] = static_cast<char>(audio[i] & 0xff);
        raw[2 * i + 1] = static_cast<char>((audio[i] >> 8) & 0xff);
    }
    std::vector<json> fromBytes;
    for (std::size_t at = 0; at < raw.size(); at += 1023) {  // odd pieces split samples
        const int n = static_cast<int>(std::min<std::size_t>(1023, raw.size() - at));
        if (vosk_->recognizer_accept_waveform(bytes, raw.data() + at, n) != 0) {
            fromBytes.push_back(json::parse(vosk_->recognizer_result(bytes)));
        }
    }
    vosk_->recognizer_free(bytes);
    EXPECT_EQ(fromBytes, expected);

    VoskRecognizer* floats = gameRecognizer();
    std::vector<float> scaled(audio.begin(), audio.end());
    std::vector<json> fromFloats;
    if (vosk_->recognizer_accept_waveform_f(floats, scaled.data(),
                                            static_cast<int>(scaled.size())) != 0) {
        fromFloats.push_back(json::parse(vosk_->recognizer_result(floats)));
    }
    vosk_->recognizer_free(floats);
    EXPECT_EQ(fromFloats, expected);

    // A broken capture path: NaN is heard as silence, and out-of-range values are clamped.
    VoskRecognizer* broken = gameRecognizer();
    for (std::size_t i = 0; i < 4000; ++i) {
        scaled[i] = std::numeric_limits<float>::quiet_NaN();
    }
    scaled[4000] = std::numeric_limits<float>::infinity();
    scaled[4001] = -std::numeric_limits<float>::infinity();
    std::vector<json> fromBroken;
    if (vosk_->recognizer_accept_waveform_f(broken, scaled.data(),
                                            static_cast<int>(scaled.size())) != 0) {
        fromBroken.push_back(json::parse(vosk_->recognizer_result(broken)));
    }
    vosk_->recognizer_free(broken);
    EXPECT_EQ(alternativeTexts(fromBroken), alternativeTexts(expected));
}

TEST_F(Recognition, FinalResultCompletesWithoutTrailingSilenceAndResetForgets) {
    Samples audio = synthesise("Malikin nas");
    // Keep 50 ms after the last loud sample: the synthesiser's own fading end is cut too.
    std::size_t last = audio.size();
    while (last > 0 && std::abs(audio[last - 1]) < 300) {
        --last;
    }
    audio.resize(std::min(audio.size(), last + 800));
    VoskRecognizer* recognizer = gameRecognizer();
    EXPECT_TRUE(recognise(*vosk_, recognizer, audio).empty());
    const json final = json::parse(vosk_->recognizer_final_result(recognizer));
    EXPECT_EQ(final["alternatives"][0]["text"], "malikin nas") << final;

    EXPECT_TRUE(recognise(*vosk_, recognizer, audio).empty());
    vosk_->recognizer_reset(recognizer);
    const json afterReset = json::parse(vosk_->recognizer_final_result(recognizer));
    EXPECT_EQ(afterReset["alternatives"][0]["text"], "") << afterReset;
    vosk_->recognizer_free(recognizer);
}

TEST_F(Recognition, WordTimesFollowTheAudio) {
    VoskRecognizer* recognizer = vosk_->recognizer_new_grm(model_, 16000.0f, gameGrammar().c_str());
    vosk_->recognizer_set_words(recognizer, 1);
    const auto results = recognise(*vosk_, recognizer, synthesise("Allahu akbar"));
    vosk_->recognizer_free(recognizer);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["text"], "allahu akbar");
    const auto& words = results[0]["result"];
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0]["word"], "allahu");
    EXPECT_EQ(words[1]["word"], "akbar");
    // Speech starts after the 0.5 s of leading silence and the words follow each other.
    EXPECT_GT(words[0]["start"].get<double>(), 0.3);
    EXPECT_LE(words[0]["end"].get<double>(), words[1]["start"].get<double>() + 0.011);
    EXPECT_GT(words[1]["end"].get<double>(), words[1]["start"].get<double>());
}

// A reader who pauses between words for less than the hangover says one phrase. The decoders do
// not hear the end of such a pause until the reader goes on; once they do, they hear all of it,
// so the words after it keep their times.
TEST_F(Recognition, PauseBetweenWordsIsHeardWholeWhenTheReaderGoesOn) {
    auto loud = [](std::int16_t s) { return s > 300 || s < -300; };
    const Samples first = synthesise("Allahu");
    const Samples second = synthesise("akbar");
    const auto firstEnd = std::find_if(first.rbegin(), first.rend(), loud).base();
    const auto secondStart = std::find_if(second.begin(), second.end(), loud);
    ASSERT_TRUE(firstEnd != first.begin() && secondStart != second.end());

    Samples audio(first.begin(), firstEnd);
    append(audio, silence(0.3));
    const double resumes = static_cast<double>(audio.size()) / 16000.0;
    audio.insert(audio.end(), secondStart, second.end());

    VoskRecognizer* recognizer = vosk_->recognizer_new_grm(model_, 16000.0f, gameGrammar().c_str());
    vosk_->recognizer_set_words(recognizer, 1);
    const auto results = recognise(*vosk_, recognizer, audio);
    vosk_->recognizer_free(recognizer);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["text"], "allahu akbar") << results[0];
    const auto& words = results[0]["result"];
    ASSERT_EQ(words.size(), 2u);
    EXPECT_NEAR(words[1]["start"].get<double>(), resumes, 0.06) << results[0];
}

TEST_F(Recognition, WithoutGrammarTheWholeEnglishVocabularyIsHeard) {
    VoskRecognizer* recognizer = vosk_->recognizer_new(model_, 16000.0f);
    ASSERT_NE(recognizer, nullptr);
    vosk_->recognizer_set_max_alternatives(recognizer, 3);
    const auto results =
        recognise(*vosk_, recognizer, synthesise("where is the key", "en-us", 140));
    vosk_->recognizer_free(recognizer);
    ASSERT_EQ(results.size(), 1u);
    const auto texts = alternativeTexts(results);
    ASSERT_FALSE(texts.empty());
    EXPECT_LE(texts.size(), 3u);
    EXPECT_NE(texts[0].find("key"), std::string::npos) << results[0];
}

TEST_F(Recognition, TwoRecognisersOnTwoThreadsHearWhatEachHearsAlone) {
    const Samples first = synthesise("Qul huwallahu ahad");
    const Samples second = synthesise("Bismillahir rahmanir rahim", "id+f2");
    const auto firstAlone = hear(first);
    const auto secondAlone = hear(second);

    std::vector<json> firstTogether;
    std::vector<json> secondTogether;
    // Several rounds each, so the two threads overlap for most of the run.
    std::thread a([&] {
        for (int round = 0; round < 3; ++round) {
            firstTogether = hear(first);
        }
    });
    std::thread b([&] {
        for (int round = 0; round < 3; ++round) {
            secondTogether = hear(second);
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(firstTogether, firstAlone);
    EXPECT_EQ(secondTogether, secondAlone);
}

}  // namespace
}  // namespace samerti::test
