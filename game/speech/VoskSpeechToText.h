#pragma once
// VoskSpeechToText: the recogniser driver. It unpacks the model archive once into the data
// folder, loads the model, and while a reading is in progress feeds the microphone's frames to
// the recogniser on a worker thread; recognised utterances come back as JSON texts, one per
// frame, through OnTranscriptionResult on the main thread.
//
// Contents: configuration, events, operations, state, what the controllers may ask.
//
// Threads: everything here runs on the main thread except the recognition loop ThreadedWork,
// which runs on the task pool while a reading is in progress. The two meet only through the
// lock-free queues _threadedBufferQueue (frames in) and _threadedResultQueue (JSON out) and the
// atomic _running; the model, the recogniser and both queues are shared with a running loop so
// they outlive it. Only one loop uses the recogniser at a time: a reading restarted before the
// old loop has noticed the stop carries on in the old loop. See game/speech/README.md for how
// headless runs stay deterministic with the real thread.
//
// Failures leave the game going: a missing library, a missing or damaged archive, a failed
// download or a model the library cannot load is logged once with the path and the reason, and
// from then on every bacaayat is refused with one log line (recitationUnavailable() tells the
// screens). An error inside the loop is logged, clears _running and stops the microphone, so the
// next bacaayat starts again. A bacaayat before start-up has finished is remembered and starts
// the reading once the driver is ready. With the stored setting "permainan" at 0 the driver
// switches itself off and bacaayat and berhentibaca do nothing.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/tasks/SpscQueue.h"
#include "game/speech/SpeechEvent.h"
#include "game/speech/VoiceProcessor.h"

namespace samerti {

class Model;
class TaskPool;
class VoskRecognizer;
template <class T>
class TypeBuilder;

class VoskSpeechToText : public Component {
public:
    static void reflect(TypeBuilder<VoskSpeechToText>& t);

    VoskSpeechToText();
    ~VoskSpeechToText() override;

    // -- Configuration (scene) --
    std::string ModelPath;  // archive in the asset folder ("speech/model-ayat.zip")
    Ref<samerti::VoiceProcessor> VoiceProcessor;  // the source of frames
    int MaxAlternatives = 3;                      // overwritten by StartVoskStt
    bool AutoStart = true;                        // ask for initialisation before the first frame
    std::vector<std::string> KeyPhrases;          // the grammar; empty: the whole vocabulary

    // -- Events (main thread) --
    SpeechEvent<const std::string&> OnStatusUpdated;        // start-up progress texts
    SpeechEvent<const std::string&> OnTranscriptionResult;  // one JSON result text

    // -- Operations --
    // One-time initialisation; `modelPath` empty keeps ModelPath, no list keeps KeyPhrases.
    void StartVoskStt(std::optional<std::vector<std::string>> keyPhrases,
                      const std::string& modelPath, bool startMicrophone, int maxAlternatives);
    void bacaayat();      // start a reading
    void berhentibaca();  // stop a reading
    void ToggleRecording();

    // Handlers subscribed to the VoiceProcessor at the end of initialisation.
    void VoiceProcessorOnOnFrameCaptured(const AudioFramePtr& samples);
    void VoiceProcessorOnOnRecordingStop();

    // -- What the screens may ask --
    // Start-up waits for a microphone (none is connected).
    [[nodiscard]] bool waitingForMicrophone() const { return waitingForMicrophone_; }
    // Start-up failed: readings are refused. unavailableReason() says why.
    [[nodiscard]] bool recitationUnavailable() const { return !unavailable_.empty(); }
    [[nodiscard]] const std::string& unavailableReason() const { return unavailable_; }
    [[nodiscard]] bool isInitialized() const { return _didInit; }
    [[nodiscard]] bool isReading() const;
    // The driver read "permainan" 0 and switched itself off.
    [[nodiscard]] bool switchedOff() const { return switchedOff_; }

    // -- Hooks --
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

    // -- State (read by tests and screens; written by the driver) --
    std::string _decompressedModelPath;
    bool _isDecompressing = false;
    bool _isInitializing = false;
    bool _didInit = false;
    int nomor = 1;

    // Shared with the recognition loop, which keeps it alive while it runs.
    struct Shared {
        std::atomic<bool> _running{false};
        SpscQueue<AudioFramePtr> _threadedBufferQueue;
        SpscQueue<std::string> _threadedResultQueue;
        std::shared_ptr<Model> _model;
        // Used by the loop only.
        std::unique_ptr<VoskRecognizer> _recognizer;
        bool _recognizerReady = false;
        std::string _grammar;
        // Handed over by the main thread each time it starts a loop; read on the first only.
        std::vector<std::string> keyPhrases;
        int maxAlternatives = 3;
        // One loop at a time; set by the loop when an error ended it.
        std::atomic<bool> loopActive{false};
        std::atomic<bool> loopFailed{false};
    };

private:
    Routine StartUp(bool startMicrophone);
    void startLoop();
    void status(const std::string& text);
    void fail(const std::string& reason);
    static void ThreadedWork(std::shared_ptr<Shared> shared, TaskPool* pool);
    static void UpdateGrammar(Shared& shared);

    std::shared_ptr<Shared> shared_;
    bool readingAsked_ = false;  // bacaayat before start-up finished
    bool waitingForMicrophone_ = false;
    bool switchedOff_ = false;
    std::string unavailable_;
};

}  // namespace samerti
