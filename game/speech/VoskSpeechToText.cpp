/*
 * Carries microphone frames to the recogniser and its JSON answers back to the scene. StartVoskStt
 * launches the StartUp coroutine, which needs a microphone, an unpacked model folder and a loaded
 * library before it subscribes to the frame source. bacaayat and ToggleRecording then set _running
 * and start ThreadedWork on the pool. Frames travel to it through one queue, and results return
 * through the other to onFrame, which raises the event. Stopping clears _running, and the loop
 * notices at its next look.
 */
#include "game/speech/VoskSpeechToText.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/mic/Microphone.h"
#include "engine/net/WebRequest.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/tasks/TaskPool.h"
#include "engine/zip/ZipArchive.h"
#include "game/speech/Vosk/Model.h"
#include "game/speech/Vosk/VoskLibrary.h"
#include "game/speech/Vosk/VoskRecognizer.h"

namespace samerti {

namespace fs = std::filesystem;

namespace {

// Used both for recording and for building the recogniser, which has to know the true rate of its
// samples. At this rate a frame of 512 samples lasts 32 ms.
constexpr int kSampleRate = 16000;
constexpr int kFrameLength = 512;
// At 32 ms a frame, about three frames gather during one wait, so the loop catches up in a short
// burst and then gives its thread back.
constexpr auto kEmptyQueueWait = std::chrono::milliseconds(100);
// How often start-up asks the platform again for microphones while it has none.
constexpr double kDeviceListEvery = 1.0;

}  // namespace

void VoskSpeechToText::reflect(TypeBuilder<VoskSpeechToText>& t) {
    t.field("ModelPath", &VoskSpeechToText::ModelPath)
        .field("VoiceProcessor", &VoskSpeechToText::VoiceProcessor)
        .field("MaxAlternatives", &VoskSpeechToText::MaxAlternatives)
        .field("AutoStart", &VoskSpeechToText::AutoStart)
        .field("KeyPhrases", &VoskSpeechToText::KeyPhrases)
        .method("bacaayat", &VoskSpeechToText::bacaayat)
        .method("berhentibaca", &VoskSpeechToText::berhentibaca)
        .method("ToggleRecording", &VoskSpeechToText::ToggleRecording);
}

VoskSpeechToText::VoskSpeechToText() : shared_(std::make_shared<Shared>()) {}

VoskSpeechToText::~VoskSpeechToText() {
    // A running loop keeps the shared state; it ends at its next look at _running.
    shared_->_running = false;
}

bool VoskSpeechToText::isReading() const { return shared_->_running; }

void VoskSpeechToText::status(const std::string& text) {
    if (OnStatusUpdated.hasSubscribers()) OnStatusUpdated.raise(text);
}

// Marks start-up as finished as well as failed: with _didInit set, a later StartVoskStt is
// refused, and isInitialized() also returns true after a failure. A non-empty unavailable_ is what
// tells the two apart, so the reason must not be empty.
void VoskSpeechToText::fail(const std::string& reason) {
    unavailable_ = reason;
    Log::error("VoskSpeechToText: recitation is unavailable: " + reason);
    readingAsked_ = false;
    _isInitializing = false;
    _didInit = true;
}

void VoskSpeechToText::onStart() {
    nomor = 1;
    if (const Settings* settings = world().tryService<Settings>();
        settings && settings->has("permainan"))
        nomor = settings->getInt("permainan");
    // Other components can still call a driver whose object is inactive, so the flag is what makes
    // the reading operations return early. A missing setting leaves nomor at 1 and the driver on.
    if (nomor == 0) {
        switchedOff_ = true;
        object().setActive(false);
        return;
    }
    if (AutoStart) StartVoskStt(std::nullopt, "", false, 3);
}

void VoskSpeechToText::onFrame() {
    Shared& s = *shared_;
    // exchange reads and clears the flag in one step, so one loop failure stops the microphone
    // once. The worker only raises the flag; the VoiceProcessor is touched here, on the main
    // thread.
    if (s.loopFailed.exchange(false) && VoiceProcessor) VoiceProcessor->StopRecording();
    std::string result;
    // The pop comes before the subscriber check, so a result that arrives while nobody listens is
    // dropped instead of being delivered late.
    if (s._threadedResultQueue.tryPop(result) && OnTranscriptionResult.hasSubscribers())
        OnTranscriptionResult.raise(result);
}

void VoskSpeechToText::onDestroy() { shared_->_running = false; }

void VoskSpeechToText::StartVoskStt(std::optional<std::vector<std::string>> keyPhrases,
                                    const std::string& modelPath, bool startMicrophone,
                                    int maxAlternatives) {
    // Both refusals come before the assignments below, so a refused call leaves ModelPath,
    // KeyPhrases and MaxAlternatives as they were.
    if (_isInitializing) {
        Log::error("Initializing in progress!");
        return;
    }
    if (_didInit) {
        Log::error("Vosk has already been initialized!");
        return;
    }
    if (!modelPath.empty()) ModelPath = modelPath;
    if (keyPhrases) KeyPhrases = std::move(*keyPhrases);
    MaxAlternatives = maxAlternatives;
    startRoutine("StartUp", StartUp(startMicrophone));
}

// Runs as a coroutine so that waiting for a device or a download does not block the frame. Each
// failure after the microphone wait goes through fail() and ends the routine, so the lines after a
// step may rely on its success.
Routine VoskSpeechToText::StartUp(bool startMicrophone) {
    _isInitializing = true;

    // A microphone plugged in later is found: the list is asked for again while there is none.
    Microphone* mic = world().tryService<Microphone>();
    // Unscaled time keeps the retry interval real even when game time is slowed or paused. The
    // device list is looked at every frame but refreshed at most once a second: after a request at
    // 10.0 the next comes no earlier than 11.0.
    double askedAt = world().time().unscaledTime();
    while (!mic || mic->devices().empty()) {
        if (!waitingForMicrophone_) {
            waitingForMicrophone_ = true;
            Log::warning("VoskSpeechToText: waiting for a microphone: none is connected");
        }
        co_await nextFrame();
        // Fetched again after each suspension, since the service may have appeared in the
        // meantime; the loop condition relies on this fresh pointer.
        mic = world().tryService<Microphone>();
        if (mic && world().time().unscaledTime() - askedAt >= kDeviceListEvery) {
            askedAt = world().time().unscaledTime();
            mic->refreshDevices();
        }
    }
    if (waitingForMicrophone_) {
        waitingForMicrophone_ = false;
        Log::info("VoskSpeechToText: microphone found: " + mic->devices().front());
        if (VoiceProcessor) VoiceProcessor->UpdateDevices();
    }

    // Model unpacking: once per install, into the data folder, as a folder named like the archive.
    {
        const fs::path archiveName(ModelPath);
        const App* app = world().tryService<App>();
        const fs::path data = app ? app->dataFolder() : fs::current_path();
        const fs::path target = data / archiveName.stem();
        std::error_code ec;
        // "speech/model-ayat.zip" has the stem "model-ayat", so an existing folder of that name in
        // the data folder skips the unpacking. A ModelPath without an extension is taken as the
        // name of a folder already there. With ec, a file system error counts as "not there"
        // instead of throwing.
        if (archiveName.has_extension() && !fs::exists(target, ec)) {
            status("Decompressing model...");
            // An asset folder containing "://" is an address, not a file path: it is joined as
            // plain text and downloaded, while an ordinary folder is joined as a path and opened
            // directly.
            const std::string source =
                app && app->assetFolder().string().find("://") != std::string::npos
                    ? app->assetFolder().string() + "/" + ModelPath
                    : ((app ? app->assetFolder() : fs::path()) / ModelPath).string();
            std::optional<Result<std::unique_ptr<ZipArchive>>> opened;
            if (source.find("://") != std::string::npos) {
                WebRequest request = WebRequest::get(source);
                while (!request.isDone()) co_await nextFrame();
                if (!request.succeeded()) {
                    fail("the model archive cannot be downloaded: " + request.error());
                    co_return;
                }
                opened = ZipArchive::openBytes(request.bytes(), source);
            } else {
                opened = ZipArchive::openFile(source);
            }
            // Two layers are unwrapped here: *opened is the Result, tested for an error, and
            // **opened is the pointer to the archive.
            if (!*opened) {
                fail("the model archive cannot be read: " + opened->error());
                co_return;
            }
            status("Reading Zip file");
            const Result<void> extracted =
                (**opened)->extractAll(data, [this](const ZipProgress& progress) {
                    // Progress reports before the last are ignored. _isDecompressing turns true
                    // only once everything is extracted, so it marks the end of the work, and the
                    // wait below runs until it is set.
                    if (!progress.allExtracted) return;
                    _decompressedModelPath = progress.folder.string();
                    _isDecompressing = true;
                });
            if (!extracted) {
                fail("the model archive cannot be unpacked: " + extracted.error());
                co_return;
            }
            while (!_isDecompressing) co_await nextFrame();
            // An archive can unpack without error and still have a differently named top folder.
            // Without this check the model would be loaded from a path that does not exist.
            if (!fs::is_directory(target, ec)) {
                fail(source + " holds no folder " + archiveName.stem().string());
                co_return;
            }
            _decompressedModelPath = target.string();
            status("Decompressing complete!");
            co_await seconds(1);
            opened.reset();
        } else {
            status("Using existing decompressed model.");
            _decompressedModelPath = target.string();
            Log::info(_decompressedModelPath);
        }
    }

    status("Loading Model from: " + _decompressedModelPath);
    {
        // The library loader reports failure with a null pointer and a text, the Model constructor
        // with an exception; both are turned into fail() here.
        std::string why;
        std::shared_ptr<VoskLibrary> library =
            VoskLibrary::load(VoskLibrary::defaultPath(world().tryService<Settings>()), why);
        if (!library) {
            fail("the recogniser library cannot be loaded: " + why);
            co_return;
        }
        try {
            shared_->_model = std::make_shared<Model>(std::move(library), _decompressedModelPath);
        } catch (const std::exception& e) {
            fail(e.what());
            co_return;
        }
    }
    co_await nextFrame();

    status("Initialized");
    // Subscribing only now means no frame enters the queue before the model is loaded.
    if (VoiceProcessor) {
        VoiceProcessor->OnFrameCaptured.subscribe(
            *this, [this](const AudioFramePtr& frame) { VoiceProcessorOnOnFrameCaptured(frame); });
        VoiceProcessor->OnRecordingStop.subscribe(*this,
                                                  [this] { VoiceProcessorOnOnRecordingStop(); });
        if (startMicrophone) VoiceProcessor->StartRecording(kSampleRate, kFrameLength);
    }
    _isInitializing = false;
    _didInit = true;
    // _didInit has to be true before this call; otherwise bacaayat would merely remember the
    // request again and no reading would start.
    if (readingAsked_) {
        readingAsked_ = false;
        bacaayat();
    }
}

void VoskSpeechToText::bacaayat() {
    if (switchedOff_) return;
    // Checked before _didInit because fail() sets that flag too; in the other order a failed
    // driver would go on to start recording.
    if (!unavailable_.empty()) {
        Log::warning("VoskSpeechToText: bacaayat refused: recitation is unavailable (" +
                     unavailable_ + ")");
        return;
    }
    if (!_didInit) {
        // Remembered: the reading starts once start-up has finished.
        readingAsked_ = true;
        return;
    }
    if (shared_->_running) return;
    Log::info("bacaayat");
    // Set before startLoop, since a loop that finds _running false on its first look ends at once.
    shared_->_running = true;
    if (VoiceProcessor) VoiceProcessor->StartRecording(kSampleRate, kFrameLength);
    startLoop();
}

void VoskSpeechToText::berhentibaca() {
    if (switchedOff_) return;
    // Also withdraws a reading asked for during start-up, so a stop given early is not followed by
    // a start later.
    readingAsked_ = false;
    if (!shared_->_running) return;
    Log::info("berhentibacaayat");
    shared_->_running = false;
    if (VoiceProcessor) VoiceProcessor->StopRecording();
}

void VoskSpeechToText::ToggleRecording() {
    if (switchedOff_) return;
    Log::info("Toogle Recording");
    // The direction of the toggle follows the microphone's own state, not _running.
    if (VoiceProcessor && VoiceProcessor->IsRecording()) {
        Log::info("Stop Recording");
        shared_->_running = false;
        VoiceProcessor->StopRecording();
        return;
    }
    // Unlike bacaayat, a start requested before start-up has finished is refused here and not
    // remembered.
    if (!unavailable_.empty() || !_didInit) {
        Log::warning("VoskSpeechToText: Toogle Recording refused: the recogniser is not ready");
        return;
    }
    Log::info("Start Recording");
    shared_->_running = true;
    if (VoiceProcessor) VoiceProcessor->StartRecording(kSampleRate, kFrameLength);
    startLoop();
}

void VoskSpeechToText::VoiceProcessorOnOnFrameCaptured(const AudioFramePtr& samples) {
    // This is the producing end of a single-producer queue and ThreadedWork is the consuming end;
    // pushing from a second thread would break that contract.
    shared_->_threadedBufferQueue.push(samples);
}

void VoskSpeechToText::VoiceProcessorOnOnRecordingStop() { Log::info("Stopped"); }

void VoskSpeechToText::startLoop() {
    Shared& s = *shared_;
    // A loop that has not yet seen the last stop carries on; the recogniser never gets two.
    if (s.loopActive.exchange(true)) return;
    // Written only after loopActive was claimed, so no worker can be reading these fields at the
    // same time.
    s.keyPhrases = KeyPhrases;
    s.maxAlternatives = MaxAlternatives;
    TaskPool& pool = world().service<TaskPool>();
    // The task holds its own reference to the shared state and no pointer to the component, so the
    // component may be destroyed while the loop still runs.
    pool.run([shared = shared_, p = &pool] { ThreadedWork(shared, p); });
}

// Builds the recogniser's phrase list as JSON: "Alif Lam" gives ["alif lam","[unk]"], where the
// last entry stands for speech outside the list. An empty list leaves the grammar empty, which
// makes ThreadedWork choose the constructor without one. dump() throws on invalid UTF-8, and
// ThreadedWork catches that.
void VoskSpeechToText::UpdateGrammar(Shared& s) {
    if (s.keyPhrases.empty()) {
        s._grammar = "";
        return;
    }
    nlohmann::json phrases = nlohmann::json::array();
    for (std::string phrase : s.keyPhrases) {
        std::transform(phrase.begin(), phrase.end(), phrase.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        phrases.push_back(phrase);
    }
    phrases.push_back("[unk]");
    s._grammar = phrases.dump();
}

// One call drains the queue and then schedules the next call, so a reading spans many pool tasks
// while loopActive stays true throughout.
void VoskSpeechToText::ThreadedWork(std::shared_ptr<Shared> shared, TaskPool* pool) {
    Shared& s = *shared;
    try {
        // The recogniser is built on the worker by the first loop and kept for later readings, so
        // later changes to KeyPhrases or MaxAlternatives do not reach it. The ready flag is set
        // last: if building throws, the next reading tries again.
        if (!s._recognizerReady) {
            UpdateGrammar(s);
            if (!s._model) throw std::runtime_error("no model is loaded");
            s._recognizer =
                s._grammar.empty()
                    ? std::make_unique<VoskRecognizer>(*s._model, float(kSampleRate))
                    : std::make_unique<VoskRecognizer>(*s._model, float(kSampleRate), s._grammar);
            s._recognizer->SetMaxAlternatives(s.maxAlternatives);
            s._recognizerReady = true;
            Log::info("Recognizer ready");
        }
        for (;;) {
            if (!s._running) {
                s.loopActive = false;
                // A bacaayat between the look and the flag found the loop still active: this
                // loop takes the new reading instead of leaving it without one.
                if (s._running && !s.loopActive.exchange(true)) continue;
                // Reached when no reading is wanted, or when startLoop has already claimed the
                // flag and queued a loop of its own.
                return;
            }
            AudioFramePtr frame;
            if (s._threadedBufferQueue.tryPop(frame)) {
                // A null frame is skipped. A result is fetched only when the recogniser reports a
                // finished utterance, so a spoken phrase can take many frames before one text is
                // queued.
                if (frame && s._recognizer->AcceptWaveform(frame->data(), int(frame->size())))
                    s._threadedResultQueue.push(s._recognizer->Result());
                continue;
            }
            // Nothing to read: wait without holding a thread, then look again.
            pool->runAfter(kEmptyQueueWait, [shared, pool] { ThreadedWork(shared, pool); });
            return;
        }
    } catch (const std::exception& e) {
        Log::error(std::string("VoskSpeechToText: the recognition loop stopped: ") + e.what());
        // loopActive is released last. If it came first, a new reading could start in between and
        // have its _running cleared by this failed loop.
        s._running = false;
        s.loopFailed = true;
        s.loopActive = false;
    }
}

}  // namespace samerti
