// The recogniser driver with the real library: start-up (the model unpacked once, then reused),
// start-ups that fail and leave recitation unavailable, readings on the worker thread that
// recognise synthesised speech, a log that repeats, the mends (errors in the loop, a reading
// asked for early, "permainan" 0), waiting for a microphone, and the registry's libvosk.so.
// A stand-in library (FakeVosk.cpp) follows every frame to its result, and lacks a function.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "game/speech/RecognitionResult.h"
#include "game/speech/VoiceProcessor.h"
#include "game/speech/Vosk/Model.h"
#include "game/speech/Vosk/VoskLibrary.h"
#include "game/speech/VoskSpeechToText.h"
#include "tests/game/speech/SpeechWorld.h"
#include "tools/asr-eval/GamePhrases.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// Puts a capture component and the recogniser driver on one object and records what the driver
// publishes. Its listeners hold this object's address, so a Driver must stay where it was built
// and live through every frame that is run.
struct Driver {
    explicit Driver(SpeechWorld& w, const std::string& modelPath = "speech/model-ayat.zip",
                    bool autoStart = true) {
        SceneObject& o = w.world.create("VoskSpeechToText");
        vp = &o.add<VoiceProcessor>();
        stt = &o.add<VoskSpeechToText>();
        // The settings and the listeners are in place before a test runs its first frame. Start-up
        // proceeds with the frames, so it sees these values and none of its status lines is
        // missed.
        stt->ModelPath = modelPath;
        stt->VoiceProcessor = vp;
        stt->AutoStart = autoStart;
        stt->OnStatusUpdated.subscribe([this](const std::string& s) { statuses.push_back(s); });
        stt->OnTranscriptionResult.subscribe(
            [this](const std::string& s) { results.push_back(s); });
    }
    VoiceProcessor* vp;
    VoskSpeechToText* stt;
    std::vector<std::string> statuses;
    std::vector<std::string> results;
};

// Runs frames until `done` or `seconds` of frames have passed; true if done.
template <class F>
bool runUntil(SpeechWorld& w, F done, double seconds) {
    // The condition is tested before each frame, so one that already holds runs none, and it is
    // read once more after the last. The limit is simulated time: 10 seconds are at most 600
    // frames of 1/60 s, however long they take.
    for (int i = 0; i < int(seconds * 60) && !done(); ++i) w.frames(1);
    return done();
}

TEST(VoskSpeechToText, UnpacksTheModelOnceAndLaterStartsReuseIt) {
    const TempFolder dir;
    // The folder is named after the archive without its extension: speech/model-ayat.zip unpacks
    // to data/model-ayat.
    const std::string folder = (dir / "data/model-ayat").string();
    {
        SpeechWorld w(dir);
        Driver d(w);
        LogCapture log;
        w.frames(1);
        // Start-up is under way after one frame, so this call must be refused. The exact status
        // list below also shows that it set off no second unpacking or loading.
        d.stt->StartVoskStt(std::nullopt, "", false, 3);
        EXPECT_TRUE(log.contains("Initializing in progress!", LogLevel::Error));
        ASSERT_TRUE(runUntil(
            w, [&] { return d.stt->isInitialized(); }, 10))
            << d.stt->unavailableReason();
        EXPECT_FALSE(d.stt->recitationUnavailable());
        EXPECT_EQ(d.statuses,
                  (std::vector<std::string>{"Decompressing model...", "Reading Zip file",
                                            "Decompressing complete!",
                                            "Loading Model from: " + folder, "Initialized"}));
        EXPECT_TRUE(fs::is_regular_file(folder + "/model.conf"));
        d.stt->StartVoskStt(std::nullopt, "", false, 3);
        EXPECT_TRUE(log.contains("Vosk has already been initialized!", LogLevel::Error));
    }
    // The first world ended with its block and only the folder on disk remains. This start must
    // find it there, so the three unpacking lines give way to a single one.
    SpeechWorld w(dir);
    Driver d(w);
    ASSERT_TRUE(runUntil(
        w, [&] { return d.stt->isInitialized(); }, 10));
    EXPECT_EQ(d.statuses,
              (std::vector<std::string>{"Using existing decompressed model.",
                                        "Loading Model from: " + folder, "Initialized"}));
}

TEST(VoskSpeechToText, AStartUpThatFailsIsLoggedOnceAndEveryReadingIsRefusedWithOneLine) {
    struct Case {
        const char* name;
        // Runs after the world is made, because a case may change its settings, and before the
        // driver is, because the driver needs the returned path.
        std::function<std::string(const TempFolder&, SpeechWorld&)> prepare;  // returns ModelPath
        const char* reason;
    };
    const Case cases[] = {
        {"missing archive",
         [](const TempFolder&, SpeechWorld&) { return std::string("speech/tidakada.zip"); },
         "the model archive cannot be read: "},
        {"damaged archive",
         [](const TempFolder& dir, SpeechWorld&) {
             std::ifstream in(fs::path(SAMERTI_BINARY_DIR) / "bin/assets/speech/model-ayat.zip",
                              std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
             // A ZIP file keeps its directory of entries at the end, so cutting off the last third
             // removes it while the start of the file still looks like an archive.
             bytes.resize(bytes.size() * 2 / 3);
             return dir.write("rusak/model-ayat.zip", bytes).string();
         },
         "model-ayat.zip"},
        {"archive without its folder",
         [](const TempFolder& dir, SpeechWorld&) {
             std::ifstream in(fs::path(SAMERTI_BINARY_DIR) / "bin/assets/speech/model-ayat.zip",
                              std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
             // The bytes are intact and only the file name differs. The driver expects a folder
             // called after the file, model-lain, and the archive does not hold one.
             return dir.write("lain/model-lain.zip", bytes).string();
         },
         "holds no folder model-lain"},
        {"unloadable model folder",
         [](const TempFolder& dir, SpeechWorld&) {
             // An existing folder of the right name is taken for an unpacked model, even an empty
             // one. Start-up therefore passes over the archive and fails only when the library
             // loads the folder.
             fs::create_directories(dir / "data/model-kosong");
             return std::string("speech/model-kosong.zip");
         },
         "cannot load the model in"},
        {"no library",
         [](const TempFolder& dir, SpeechWorld& w) {
             w.settings->setString("libvosk", (dir / "tidakada/libvosk.so").string());
             return std::string("speech/model-ayat.zip");
         },
         "the recogniser library cannot be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder dir;
        SpeechWorld w(dir);
        const std::string modelPath = c.prepare(dir, w);
        Driver d(w, modelPath);
        LogCapture log;
        d.stt->bacaayat();  // asked for early: dropped once start-up fails
        // isInitialized also turns true when start-up has failed: it means that start-up is over.
        // Whether readings are possible is told by recitationUnavailable.
        ASSERT_TRUE(runUntil(
            w, [&] { return d.stt->isInitialized(); }, 10));
        EXPECT_TRUE(d.stt->recitationUnavailable());
        EXPECT_NE(d.stt->unavailableReason().find(c.reason), std::string::npos)
            << d.stt->unavailableReason();
        EXPECT_EQ(log.count("recitation is unavailable"), 1);
        d.stt->bacaayat();
        d.stt->bacaayat();
        w.frames(2);
        // Two refusals for the two calls made after the failure. The early call adds none,
        // although the capture was already listening when it was made.
        EXPECT_EQ(log.count("bacaayat refused"), 2);
        EXPECT_FALSE(d.stt->isReading());
        EXPECT_FALSE(d.vp->IsRecording());
        // Nothing half-unpacked is left for the next start to take for a model.
        for (const auto& e : fs::directory_iterator(dir / "data"))
            EXPECT_EQ(e.path().filename().string().find(".model"), std::string::npos) << e.path();
    }
}

// One reading of a synthesised phrase through the whole chain: script, microphone, frames,
// worker, library, result queue, listener. Returns the log, each line stamped with its frame.
std::vector<std::string> recite(const TempFolder& dir, const fs::path& wav,
                                std::vector<std::string>& results, std::uint64_t& tasks) {
    std::vector<std::string> stamped;
    // Without the old data this run unpacks the model again. Otherwise a second run would log the
    // reuse of the folder, and the two logs could not be equal.
    fs::remove_all(dir / "data");
    SpeechWorld w(dir, "2.5 " + wav.string());
    // Added before the driver so that start-up is logged too. The sink refers to the local world
    // and list, so it must be removed before this function returns.
    const int sink = Log::addSink([&](LogLevel level, std::string_view text) {
        stamped.push_back("[" + std::to_string(w.world.time().frameCount()) + "] " +
                          std::string(logLevelName(level)) + ": " + std::string(text));
    });
    Driver d(w);
    d.stt->KeyPhrases = asreval::gamePhrases();
    w.frames(1);
    d.stt->bacaayat();  // before start-up has finished: remembered
    // The script starts the phrase at 2.5 s, so the 8 s limit leaves room for the speech and the
    // silence after it, which lets the recogniser end the utterance.
    runUntil(
        w, [&] { return !d.results.empty(); }, 8);
    d.stt->berhentibaca();
    // Some frames after the stop, so that the reading can wind down and its closing lines are
    // logged before the sink goes.
    w.frames(10);
    Log::removeSink(sink);
    results = d.results;
    tasks = w.pool->tasksRun();
    return stamped;
}

TEST(VoskSpeechToText, AReadingRecognisesSpeechOnTheWorkerAndTheLogRepeats) {
    const TempFolder dir;
    const fs::path wav = synthesise(dir, "qul", "qul huwallahu ahad");
    ASSERT_FALSE(wav.empty());
    std::vector<std::string> results;
    std::uint64_t tasks = 0;
    const auto first = recite(dir, wav, results, tasks);
    ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(first);
    // The result is the library's JSON text, not the bare phrase, so both checks look for a part
    // of it.
    EXPECT_NE(results[0].find("qul huwallahu ahad"), std::string::npos) << results[0];
    EXPECT_NE(results[0].find("alternatives"), std::string::npos);
    // The loop ran as tasks of the pool, which only its worker threads run: its first step and
    // each wake after a wait.
    EXPECT_GT(tasks, 2u);
    // Looks for a part of a line, since each begins with a frame number that these checks leave
    // open.
    auto has = [&](const std::string& part) {
        return std::any_of(first.begin(), first.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("info: bacaayat"));
    EXPECT_TRUE(has("info: Recognizer ready"));
    EXPECT_TRUE(has("info: berhentibacaayat"));
    EXPECT_TRUE(has("info: Stopped"));

    std::vector<std::string> again;
    const auto second = recite(dir, wav, again, tasks);
    // The frame stamps are compared as well, so work on the worker threads must take effect in the
    // same frame on both runs. The pool's meeting at each frame's end makes that possible.
    EXPECT_EQ(second, first);
    EXPECT_EQ(again, results);
}

TEST(VoskSpeechToText, AnErrorInTheLoopIsLoggedAndTheNextReadingStartsAgain) {
    const TempFolder dir;
    SpeechWorld w(dir);
    Driver d(w);
    // Start-up does not use the phrases, so it still succeeds. They matter once a reading makes
    // its recogniser, which is why the error appears only after bacaayat.
    d.stt->KeyPhrases = {"xyzzy plugh"};  // words the model does not know: no recogniser
    ASSERT_TRUE(runUntil(
        w, [&] { return d.stt->isInitialized(); }, 10));
    LogCapture log;
    d.stt->bacaayat();
    w.frames(3);
    EXPECT_TRUE(log.contains("the recognition loop stopped: ", LogLevel::Error));
    EXPECT_FALSE(d.stt->isReading());
    EXPECT_FALSE(d.vp->IsRecording());
    // Not stuck: the next reading starts (and, with a grammar the model knows, runs).
    d.stt->KeyPhrases = asreval::gamePhrases();
    d.stt->bacaayat();
    w.frames(3);
    // One line for the reading that failed and one for this one. The same count after the repeated
    // call below shows that a call during a running reading logs nothing.
    EXPECT_EQ(log.count("bacaayat"), 2);
    EXPECT_TRUE(log.contains("Recognizer ready"));
    EXPECT_TRUE(d.stt->isReading());
    EXPECT_TRUE(d.vp->IsRecording());
    // Twice in a row starts one reading.
    d.stt->bacaayat();
    EXPECT_EQ(log.count("bacaayat"), 2);
}

TEST(VoskSpeechToText, ALibraryLackingAFunctionFailsOnlyTheCallThatNeedsIt) {
    const TempFolder dir;
    SpeechWorld w(dir);
    // Set before the driver's start-up, which takes the library's path from this setting.
    w.settings->setString("libvosk",
                          (fs::path(SAMERTI_BINARY_DIR) / "bin/libfakevosk-partial.so").string());
    Driver d(w);
    // Functions are looked up on first use: the model loads without the missing one.
    ASSERT_TRUE(runUntil(
        w, [&] { return d.stt->isInitialized(); }, 10));
    EXPECT_FALSE(d.stt->recitationUnavailable()) << d.stt->unavailableReason();
    LogCapture log;
    d.stt->bacaayat();
    w.frames(2);
    EXPECT_TRUE(log.contains("the recognition loop stopped: ", LogLevel::Error));
    EXPECT_TRUE(
        log.contains("has no function vosk_recognizer_set_max_alternatives", LogLevel::Error));
    // The missing function ends the reading like any other error in the loop: the recording stops
    // as well, and nothing is left marked as running.
    EXPECT_FALSE(d.stt->isReading());
    EXPECT_FALSE(d.vp->IsRecording());
}

TEST(VoskSpeechToText, ResultsLeaveOnePerFrameInOrderAndKeepComingAfterTheReadingStops) {
    const TempFolder dir;
    SpeechWorld w(dir);
    // The stand-in library completes an utterance with every frame it is fed.
    w.settings->setString("libvosk",
                          (fs::path(SAMERTI_BINARY_DIR) / "bin/libfakevosk.so").string());
    Driver d(w);
    // The frame number of each delivery, kept in step with d.results: both listeners hear the same
    // event, so entry i of one belongs to entry i of the other.
    std::vector<std::int64_t> resultFrames;
    d.stt->OnTranscriptionResult.subscribe(
        [&](const std::string&) { resultFrames.push_back(w.world.time().frameCount()); });
    int captured = 0;
    d.vp->OnFrameCaptured.subscribe([&](const AudioFramePtr&) { ++captured; });
    ASSERT_TRUE(runUntil(
        w, [&] { return d.stt->isInitialized(); }, 10));
    d.stt->bacaayat();
    // Frames of 0.05 s bring 800 samples: one or two 512-sample frames each, so some frames
    // queue two results.
    w.frames(20, 0.05f);
    d.stt->berhentibaca();
    const std::int64_t stoppedAt = w.world.time().frameCount();
    const size_t deliveredBefore = d.results.size();
    // The backlog is at most 11 results or so, and one leaves per frame, so 30 frames are enough
    // to empty the queue.
    w.frames(30, 0.05f);
    ASSERT_GT(captured, 20);
    // One result for each captured frame: none is lost when the reading stops and none is
    // delivered twice.
    ASSERT_EQ(int(d.results.size()), captured);
    for (size_t i = 0; i < d.results.size(); ++i) {
        const RecognitionResult r(d.results[i]);
        ASSERT_EQ(r.Phrases.size(), 1u);
        EXPECT_EQ(r.Phrases[0].Text.rfind("frame " + std::to_string(i + 1) + " ", 0), 0u)
            << r.Phrases[0].Text;
        if (i) {
            EXPECT_EQ(resultFrames[i], resultFrames[i - 1] + 1)
                << "one result per frame, none skipped";
        }
    }
    // Together these show that the queue outlived the reading: fewer results had arrived at the
    // stop than in the end, and the last one came in a later frame.
    EXPECT_LT(deliveredBefore, d.results.size());
    EXPECT_GT(resultFrames.back(), stoppedAt);
}

TEST(VoskSpeechToText, PermainanZeroSwitchesTheDriverOff) {
    const TempFolder dir;
    SpeechWorld w(dir);
    // Must be stored before the first frame, in which the driver decides whether to switch itself
    // off.
    w.settings->setInt("permainan", 0);
    Driver d(w);
    LogCapture log;
    w.frames(3);
    EXPECT_TRUE(d.stt->switchedOff());
    EXPECT_FALSE(d.stt->object().activeSelf());
    d.stt->bacaayat();
    d.stt->berhentibaca();
    d.stt->ToggleRecording();
    w.frames(3);
    // The capture began before the first frame, so this covers start-up and the three calls alike.
    // Switched off is silent, unlike a failed start-up, which logs a refusal for each reading
    // asked for.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(d.stt->isReading());
    EXPECT_TRUE(d.statuses.empty());
}

TEST(VoskSpeechToText, WaitsForAMicrophoneSayingSoOnce) {
    const TempFolder dir;
    SpeechWorld w(dir, "", true);
    Driver d(w);
    LogCapture log;
    // More than three seconds of frames with no device. The single log line shows that the wait is
    // not announced again as it goes on, and the empty status list that unpacking has not begun.
    w.frames(200);
    EXPECT_TRUE(d.stt->waitingForMicrophone());
    EXPECT_FALSE(d.stt->isInitialized());
    EXPECT_EQ(log.count("waiting for a microphone"), 1);
    EXPECT_TRUE(d.statuses.empty());
}

TEST(VoskSpeechToText, TheRegistryLibraryLoadsResolvesEveryCallAndRefusesOurModelCleanly) {
    const fs::path dirNpm = SAMERTI_NPM_VOSK_DIR;
    const fs::path lib = dirNpm / "package/lib/linux-x86_64/libvosk.so";
    if (!fs::exists(lib)) {
        std::ifstream why(dirNpm / "why");
        // If the file is missing too, the stream yields nothing and the skip message says
        // "unknown".
        std::string reason((std::istreambuf_iterator<char>(why)), std::istreambuf_iterator<char>());
        GTEST_SKIP() << "the npm package vosk could not be fetched: "
                     << (reason.empty() ? "unknown" : reason);
    }
    std::string error;
    auto library = VoskLibrary::load(lib, error);
    ASSERT_TRUE(library) << error;
    // Functions are looked up on first use, so a successful load alone does not prove that they
    // exist. Resolving each one here finds a missing name without making the call.
    for (VoskFunction f : voskFunctionsCalled())
        EXPECT_NO_THROW((void)library->resolve(f)) << voskFunctionName(f);

    // Through the driver, as the game would run with it.
    const TempFolder dir;
    SpeechWorld w(dir);
    w.settings->setString("libvosk", lib.string());
    Driver d(w);
    LogCapture log;
    ASSERT_TRUE(runUntil(
        w, [&] { return d.stt->isInitialized(); }, 20));
    EXPECT_TRUE(d.stt->recitationUnavailable());
    // The reason names the unpacked folder, so start-up got past the archive and the library and
    // failed at the model itself. It must end as an ordinary unavailable recitation, logged once.
    EXPECT_NE(d.stt->unavailableReason().find("cannot load the model in " +
                                              (dir / "data/model-ayat").string()),
              std::string::npos)
        << d.stt->unavailableReason();
    EXPECT_EQ(log.count("recitation is unavailable"), 1);
}

}  // namespace
}  // namespace samerti::test
