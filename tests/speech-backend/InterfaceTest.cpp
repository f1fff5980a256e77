// The C interface through libvosk.so loaded at run time: handles, NULL, bad models and grammars,
// the model archive.

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/speech-backend/Speech.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// The library is loaded once for the whole suite and shared by the tests through a static pointer.
// Models and recognisers are not shared: each test makes and frees its own.
class Interface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vosk_ = new asreval::VoskLibrary(libraryPath()); }
    static void TearDownTestSuite() {
        delete vosk_;
        vosk_ = nullptr;
    }
    // Being fatal, this ends a test before its body calls into a library that did not load, and it
    // shows the loader's own error.
    void SetUp() override { ASSERT_TRUE(vosk_->ok()) << vosk_->error(); }

    static asreval::VoskLibrary* vosk_;
};

asreval::VoskLibrary* Interface::vosk_ = nullptr;

// The pattern by return type: functions that return a pointer give NULL, those that return a
// number give -1, and those that return nothing just have to come back.
TEST_F(Interface, NullHandlesDoNothing) {
    const auto& v = *vosk_;
    const short samples[4] = {0, 0, 0, 0};
    EXPECT_EQ(v.model_new(nullptr), nullptr);
    v.model_free(nullptr);
    EXPECT_EQ(v.model_find_word(nullptr, "akbar"), -1);
    EXPECT_EQ(v.recognizer_new(nullptr, 16000.0f), nullptr);
    EXPECT_EQ(v.recognizer_new_grm(nullptr, 16000.0f, "[\"allahu akbar\"]"), nullptr);
    EXPECT_EQ(v.recognizer_new_spk(nullptr, 16000.0f, nullptr), nullptr);
    v.recognizer_set_max_alternatives(nullptr, 3);
    v.recognizer_set_words(nullptr, 1);
    v.recognizer_set_spk_model(nullptr, nullptr);
    EXPECT_EQ(v.recognizer_accept_waveform_s(nullptr, samples, 4), -1);
    // This variant counts bytes where the one above counts samples: the same four 16-bit samples
    // are 8 here.
    EXPECT_EQ(v.recognizer_accept_waveform(nullptr, reinterpret_cast<const char*>(samples), 8), -1);
    EXPECT_EQ(v.recognizer_accept_waveform_f(nullptr, nullptr, 0), -1);
    EXPECT_EQ(v.recognizer_result(nullptr), nullptr);
    EXPECT_EQ(v.recognizer_partial_result(nullptr), nullptr);
    EXPECT_EQ(v.recognizer_final_result(nullptr), nullptr);
    v.recognizer_reset(nullptr);
    v.recognizer_free(nullptr);
    v.spk_model_free(nullptr);
}

TEST_F(Interface, BadModelFoldersAreRefusedWithTheReason) {
    const TempFolder dir;
    fs::create_directories(dir / "empty");
    dir.write("typo/model.conf", "acoustic-model en-us\nhangover 400\n");
    dir.write("partial/model.conf", "acoustic-model en-us\n");

    struct Case {
        fs::path folder;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "missing", "does not exist"},
        {dir / "empty", "no readable model.conf"},
        {dir / "typo", "line 2: unknown setting \"hangover\""},
        {dir / "partial", "is missing or cannot be read"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        // The reason goes to stderr, not to the caller, so the capture has to start before the
        // call and be read right after it. Each case has its own capture, which keeps one folder's
        // message from satisfying the next check.
        VoskModel* model = vosk_->model_new(c.folder.c_str());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(model, nullptr) << c.folder;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

// Replaces the link at `file` with a copy of what it links to, changed by `change`.
void damage(const fs::path& file, const std::function<void(std::string&)>& change) {
    std::string bytes = readFile(file);
    change(bytes);
    // The link must go before the file is written. Opening the path for output while the link
    // stood would truncate the file it points to, and with it the model that other tests use.
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(Interface, DamagedModelFilesAreRefusedInOneLineNamingTheFile) {
    // The change gets the file's bytes and edits them in place; said is a fragment of the expected
    // message.
    struct Case {
        const char* file;
        std::function<void(std::string&)> change;
        const char* said;
    };
    const auto flip = [](std::size_t at) {
        // Changes one bit and keeps the size, so only a check of the contents can notice it. A
        // position beyond the end falls back to the last byte: flip(100000) on a file of 500 bytes
        // changes byte 499. The file must not be empty.
        return [at](std::string& b) { b[std::min(at, b.size() - 1)] ^= 0x01; };
    };
    const auto half = [](std::string& b) { b.resize(b.size() / 2); };
    // The cases cover emptied, shortened, lengthened and same-size changes, then a file the
    // manifest does not know and a manifest without entries. The lines added to model.conf must be
    // reported as damage to the file, not as a problem with a setting.
    const Case cases[] = {
        {"en-us-ayat/mdef", [](std::string& b) { b.clear(); }, "en-us-ayat/mdef is damaged"},
        {"en-us-ayat/mdef", [](std::string& b) { b.resize(b.size() - 1); },
         "en-us-ayat/mdef is damaged"},
        {"en-us-ayat/means", flip(100000), "en-us-ayat/means is damaged"},
        {"en-us-ayat/sendump", flip(10), "en-us-ayat/sendump is damaged"},
        {"en-us-ayat/sendump", half, "en-us-ayat/sendump is damaged"},
        {"en-us-ayat/feat.params", flip(5), "en-us-ayat/feat.params is damaged"},
        {"ayat.dict", half, "ayat.dict is damaged"},
        {"fillers.dict", flip(0), "fillers.dict is damaged"},
        {"guards.txt", flip(200), "guards.txt is damaged"},
        {"guards.dict", half, "guards.dict is damaged"},
        {"model.conf", [](std::string& b) { b += "\ntopn 2\n"; }, "model.conf is damaged"},
        {"en-us.lm.bin", half, "en-us.lm.bin is damaged"},
        {"en-us/means", half, "en-us/means is damaged"},
        {"en-us-ayat/mixture_weights", [](std::string& b) { b = "extra"; }, "is not listed"},
        {"manifest.tsv", [](std::string& b) { b.clear(); }, "lists no files"},
    };
    for (const auto& c : cases) {
        const TempFolder dir;
        // A fresh folder of links for each case, so that damage does not add up and the message
        // can only concern the file under test.
        const fs::path model = linkedModel(dir.root());
        const fs::path file = model / c.file;
        if (fs::exists(file)) {
            damage(file, c.change);
        } else {
            // For a file the model does not have, the change starts from an empty string and its
            // result is written as an extra file. This is how "mixture_weights" comes to be
            // present but not listed.
            std::string bytes;
            c.change(bytes);
            std::ofstream(file, std::ios::binary) << bytes;
        }
        ::testing::internal::CaptureStderr();
        VoskModel* loaded = vosk_->model_new(model.c_str());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, nullptr) << c.file;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // One line break means one message: the load has to stop at the first finding, without
        // further complaints from later steps.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Normally frees NULL, which does nothing; it matters only if a damaged model was loaded
        // after all.
        vosk_->model_free(loaded);
    }
}

TEST_F(Interface, DamagedEnglishFilesRefuseOnlyTheRecogniserWithoutGrammar) {
    // Only recognisers without grammar read the language model and the English acoustic model,
    // so their hashes are checked when the first of those is made.
    for (const char* file : {"en-us.lm.bin", "en-us/means"}) {
        const TempFolder dir;
        const fs::path model = linkedModel(dir.root());
        // Flipping a bit in the middle leaves the size as it was, so model_new still accepts the
        // folder. The test above halves the same two files, and there model_new itself refuses.
        damage(model / file, [](std::string& b) { b[b.size() / 2] ^= 0x10; });
        VoskModel* loaded = vosk_->model_new(model.c_str());
        ASSERT_NE(loaded, nullptr) << file;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(vosk_->recognizer_new(loaded, 16000.0f), nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string(file) + " is damaged"), std::string::npos) << said;
        // Made from the same model after the refusal, which shows that the failed attempt leaves
        // the model usable for grammars.
        VoskRecognizer* grammar =
            vosk_->recognizer_new_grm(loaded, 16000.0f, gameGrammar().c_str());
        EXPECT_NE(grammar, nullptr);
        vosk_->recognizer_free(grammar);
        vosk_->model_free(loaded);
    }
}

TEST_F(Interface, GrammarsAreCheckedWhenTheRecogniserIsMade) {
    VoskModel* model = vosk_->model_new(modelPath().c_str());
    ASSERT_NE(model, nullptr);

    ::testing::internal::CaptureStderr();
    // Two phrases share the unknown word and a third is fully known. The one good phrase is enough
    // for a recogniser, and the shared word must be reported a single time.
    VoskRecognizer* partly = vosk_->recognizer_new_grm(
        model, 16000.0f, R"(["qul xyzzy", "xyzzy ahad", "allahu akbar", "[unk]"])");
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(partly, nullptr);
    const auto first = said.find("\"xyzzy\"");
    EXPECT_NE(first, std::string::npos) << said;
    // The quoted word is 7 characters long, so the search resumes right behind the first report.
    EXPECT_EQ(said.find("xyzzy", first + 7), std::string::npos) << "reported twice: " << said;
    vosk_->recognizer_free(partly);

    // Three ways to end up with nothing to listen for: only unknown words, text that is not JSON,
    // and "[unk]" alone. Unlike the partly known grammar above, each must yield no recogniser.
    for (const char* grammar : {R"(["xyzzy"])", "allahu akbar", R"(["[unk]"])"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(vosk_->recognizer_new_grm(model, 16000.0f, grammar), nullptr) << grammar;
        said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("recogniser not created"), std::string::npos) << said;
    }
    ::testing::internal::CaptureStderr();
    // The grammar is valid here, so the sample rate is the only reason to refuse, and the message
    // has to name the rate that is supported.
    EXPECT_EQ(vosk_->recognizer_new_grm(model, 8000.0f, gameGrammar().c_str()), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("16000"), std::string::npos);
    vosk_->model_free(model);
}

TEST_F(Interface, FindsWordsOfBothDictionaries) {
    VoskModel* model = vosk_->model_new(modelPath().c_str());
    ASSERT_NE(model, nullptr);
    const int grammarWord = vosk_->model_find_word(model, "kufuwan");
    const int englishWord = vosk_->model_find_word(model, "mirror");
    EXPECT_GE(grammarWord, 0);
    // The two words come from different dictionaries but are numbered in one sequence, the English
    // one behind the grammar's, so a number does not stand for two words at once.
    EXPECT_GT(englishWord, grammarWord);
    EXPECT_EQ(vosk_->model_find_word(model, "xyzzyq"), -1);
    // A guard phrase's own word is heard but never written: no grammar can hold it.
    EXPECT_EQ(vosk_->model_find_word(model, "falaq"), -1);
    // The grammar's only phrase contains the guard word, so no usable phrase is left and no
    // recogniser is made.
    EXPECT_EQ(vosk_->recognizer_new_grm(model, 16000.0f, R"(["birabbil falaq"])"), nullptr);
    vosk_->model_free(model);
}

TEST_F(Interface, ResultWithNothingHeardIsEmptyInBothShapes) {
    VoskModel* model = vosk_->model_new(modelPath().c_str());
    ASSERT_NE(model, nullptr);
    VoskRecognizer* recognizer = vosk_->recognizer_new_grm(model, 16000.0f, gameGrammar().c_str());
    ASSERT_NE(recognizer, nullptr);
    vosk_->model_free(model);  // the recogniser keeps the model alive

    // Both sides are parsed before they are compared, so spacing in the library's output does not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(vosk_->recognizer_result(recognizer)),
              nlohmann::json::parse(R"({"text": ""})"));
    // Asking for alternatives changes the shape of the result from a plain "text" to an
    // "alternatives" array. With nothing heard the array still has one entry, with empty text, so
    // a caller can read the first element without checking.
    vosk_->recognizer_set_max_alternatives(recognizer, 3);
    const auto result = nlohmann::json::parse(vosk_->recognizer_result(recognizer));
    ASSERT_EQ(result["alternatives"].size(), 1u);
    EXPECT_EQ(result["alternatives"][0]["text"], "");
    // The partial result keeps its own shape even while alternatives are switched on.
    EXPECT_EQ(nlohmann::json::parse(vosk_->recognizer_partial_result(recognizer)),
              nlohmann::json::parse(R"({"partial": ""})"));
    vosk_->recognizer_free(recognizer);
}

TEST_F(Interface, UnavailableFeaturesSayItOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vosk_->spk_model_new("/nowhere"), nullptr);
    EXPECT_EQ(vosk_->spk_model_new("/nowhere"), nullptr);
    // Both GPU calls lead to the same message, so together they may produce it only once.
    vosk_->gpu_init();
    vosk_->gpu_thread_init();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Counts how often a fragment occurs. Each search starts one character behind the last hit, so
    // the loop moves on and ends when nothing more is found.
    const auto count = [&](const std::string& part) {
        int n = 0;
        for (auto at = said.find(part); at != std::string::npos; at = said.find(part, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("speaker models are not available"), 1) << said;
    EXPECT_EQ(count("no GPU"), 1) << said;
}

TEST_F(Interface, ArchiveHoldsTheModelFolderUnderOneTopLevelName) {
    int error = 0;
    zip_t* archive = zip_open(modelArchivePath().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr) << modelArchivePath();
    std::set<std::string> tops;
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // For an entry without a slash, find gives npos and substr returns the whole name. A stray
        // file at the top of the archive would therefore show up as a second top-level name and
        // fail the comparison below.
        tops.insert(name.substr(0, name.find('/')));
        names.insert(name);
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }
    zip_close(archive);
    EXPECT_EQ(tops, std::set<std::string>{"model-ayat"});
    // These are picked files, not the full contents: the archive may hold more without failing the
    // test.
    for (const char* file :
         {"model-ayat/model.conf", "model-ayat/ayat.dict", "model-ayat/fillers.dict",
          "model-ayat/en-us/mdef", "model-ayat/en-us-ayat/mdef", "model-ayat/en-us-ayat/sendump",
          "model-ayat/en-us.lm.bin", "model-ayat/cmudict-en-us.dict", "model-ayat/manifest.tsv"}) {
        EXPECT_TRUE(names.contains(file)) << file;
    }
}

}  // namespace
}  // namespace samerti::test
