#pragma once
// VoiceProcessor: the microphone front end of the recitation. It records from one microphone
// into a looping one-second recording, cuts the new audio into frames of FrameLength samples
// every frame, converts each to 16-bit samples and publishes it through OnFrameCaptured. It can
// gate frames by voice activity (a peak threshold with a silence timer).
//
// Contents: configuration, state, events, operations.
//
// Everything runs on the main thread: the capture routine RecordData is a timed routine that
// resumes once per frame and drains every complete frame the microphone has written since.
// Each capture routine belongs to the recording it was started for: when that recording has
// ended (even if another has begun since) it runs its end sequence at its next step and stops,
// so two routines never read one recording.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/speech/SpeechEvent.h"

namespace samerti {

class Microphone;
template <class T>
class TypeBuilder;

// One published frame: FrameLength samples, never changed after it is raised, so a listener may
// keep it or hand it to another thread.
using AudioFrame = std::vector<std::int16_t>;
using AudioFramePtr = std::shared_ptr<const AudioFrame>;

class VoiceProcessor : public Component {
public:
    static void reflect(TypeBuilder<VoiceProcessor>& t);

    // -- Configuration (scene) --
    int MicrophoneIndex = 0;  // index into Devices, when there are devices

    // -- Recording --
    int SampleRate = 0;   // samples per second of the current/last recording
    int FrameLength = 0;  // samples per published frame

    // -- Events --
    SpeechEvent<const AudioFramePtr&> OnFrameCaptured;
    SpeechEvent<> OnRecordingStop;   // voice ended (auto-detect) or the routine ended
    SpeechEvent<> OnRecordingStart;  // a capture routine began

    // -- Devices --
    std::vector<std::string> Devices;  // copied from the platform at creation
    int CurrentDeviceIndex = -1;       // index into Devices; -1 without a microphone

    // -- Voice gating (scene) --
    float _minimumSpeakingSampleValue = 0.05f;  // peak level that counts as voice, 0..1
    float _silenceTimer = 1.0f;                 // seconds below the level before voice ends
    bool _autoDetect = false;

    float _timeAtSilenceBegan = 0;  // game clock of the last loud frame
    bool _audioDetected = false;
    bool _didDetect = false;
    bool _transmit = false;
    std::uint64_t _audioClip = 0;  // the microphone's number of our recording; 0: none

    // One-shot actions run after a capture routine has ended (restarts with new settings).
    SpeechEvent<> RestartRecording;

    // -- Operations --
    void UpdateDevices();
    void ChangeDevice(int deviceIndex);
    void StartRecording(int sampleRate, int frameSize,
                        std::optional<bool> autoDetect = std::nullopt);
    void StopRecording();

    [[nodiscard]] bool IsRecording() const;
    [[nodiscard]] std::string CurrentDeviceName() const;

    // -- Hooks --
    void onCreate() override;
    void onDestroy() override;

private:
    Routine RecordData(std::uint64_t recording);
    [[nodiscard]] Microphone* microphone() const;
};

}  // namespace samerti
