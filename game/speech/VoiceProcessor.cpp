/*
 * Captures microphone audio through a coroutine that polls a looping recording and raises one
 * event per frame. StartRecording stores the settings and launches RecordData with the recording's
 * number; StopRecording ends the device and zeroes that number, which the routine notices at its
 * next step. Changing device, rate or frame size while recording queues an action in
 * RestartRecording, and the routine runs it last, after its listeners have heard OnRecordingStop.
 */
#include "game/speech/VoiceProcessor.h"

#include <cmath>

#include "engine/mic/Microphone.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void VoiceProcessor::reflect(TypeBuilder<VoiceProcessor>& t) {
    t.field("MicrophoneIndex", &VoiceProcessor::MicrophoneIndex)
        .field("_minimumSpeakingSampleValue", &VoiceProcessor::_minimumSpeakingSampleValue)
        .field("_silenceTimer", &VoiceProcessor::_silenceTimer)
        .field("_autoDetect", &VoiceProcessor::_autoDetect)
        .method("UpdateDevices", &VoiceProcessor::UpdateDevices)
        .method("ChangeDevice", &VoiceProcessor::ChangeDevice)
        .method("StopRecording", &VoiceProcessor::StopRecording);
}

Microphone* VoiceProcessor::microphone() const { return world().tryService<Microphone>(); }

void VoiceProcessor::onCreate() { UpdateDevices(); }

void VoiceProcessor::onDestroy() { StopRecording(); }

void VoiceProcessor::UpdateDevices() {
    const Microphone* mic = microphone();
    Devices = mic ? mic->devices() : std::vector<std::string>{};
    CurrentDeviceIndex = Devices.empty() ? -1 : MicrophoneIndex;
}

std::string VoiceProcessor::CurrentDeviceName() const {
    const Microphone* mic = microphone();
    const int present = mic ? int(mic->devices().size()) : 0;
    // The index must fit both the live device list and the copy in Devices, since a device can
    // disappear after UpdateDevices ran.
    if (CurrentDeviceIndex < 0 || CurrentDeviceIndex >= present ||
        CurrentDeviceIndex >= int(Devices.size()))
        return "";
    return Devices[size_t(CurrentDeviceIndex)];
}

bool VoiceProcessor::IsRecording() const {
    const Microphone* mic = microphone();
    return _audioClip != 0 && mic && mic->isRecording(CurrentDeviceName());
}

void VoiceProcessor::ChangeDevice(int deviceIndex) {
    if (deviceIndex < 0 || deviceIndex >= int(Devices.size())) return;
    if (IsRecording()) {
        // The index changes only once the old routine has ended, because StopRecording looks up
        // the device to end by the current index.
        RestartRecording.subscribe(*this, [this, deviceIndex] {
            CurrentDeviceIndex = deviceIndex;
            // Reuses the rate and frame size of the recording just ended; nullopt leaves the voice
            // gating as it was.
            StartRecording(SampleRate, FrameLength, std::nullopt);
            RestartRecording.clear();
        });
        StopRecording();
    } else {
        CurrentDeviceIndex = deviceIndex;
    }
}

void VoiceProcessor::StartRecording(int sampleRate, int frameSize, std::optional<bool> autoDetect) {
    if (autoDetect) _autoDetect = *autoDetect;
    if (!IsRecording()) {
        SampleRate = sampleRate;
        FrameLength = frameSize;
        Microphone* mic = microphone();
        // Asks for a looping buffer of one second. Without a microphone the number is 0, so the
        // routine skips its loop and raises the start and stop events back to back.
        _audioClip = mic ? mic->start(CurrentDeviceName(), true, 1, sampleRate) : 0;
        startRoutine("RecordData", RecordData(_audioClip));
        return;
    }
    // With the same rate and frame size the running recording goes on, and the call changes at
    // most _autoDetect.
    if (sampleRate != SampleRate || frameSize != FrameLength) {
        RestartRecording.subscribe(*this, [this, sampleRate, frameSize, autoDetect] {
            StartRecording(sampleRate, frameSize, autoDetect);
            RestartRecording.clear();
        });
        StopRecording();
    }
}

void VoiceProcessor::StopRecording() {
    if (!IsRecording()) return;
    if (Microphone* mic = microphone()) mic->end(CurrentDeviceName());
    // From here IsRecording is false, so a queued StartRecording takes the branch that really
    // starts.
    _audioClip = 0;
    _didDetect = false;
}

Routine VoiceProcessor::RecordData(std::uint64_t recording) {
    std::vector<float> sampleBuffer(size_t(std::max(FrameLength, 0)));
    int startReadPos = 0;
    if (OnRecordingStart.hasSubscribers()) OnRecordingStart.raise();

    // This routine's recording is the one it was started for; once that has ended it stops,
    // whatever recording may have begun since.
    auto mine = [this, recording] {
        return recording != 0 && _audioClip == recording && IsRecording();
    };
    while (mine()) {
        Microphone& mic = *microphone();
        const std::string device = CurrentDeviceName();
        const int count = mic.sampleCount(device);
        int p = mic.position(device);
        // The write position has wrapped. With 16000 samples, a read position of 15872 and p =
        // 500, p becomes 16500, so 628 samples are waiting.
        if (p < startReadPos) p += count;
        // Waits only when less than a whole frame is ready; otherwise the loop goes round without
        // yielding, which drains a backlog within one game frame.
        if (FrameLength < 1 || p - startReadPos < FrameLength) {
            co_await nextFrame();
            continue;
        }
        // getData wraps past the end of the buffer, so a frame that straddles it comes out
        // tail first, in recording order.
        mic.getData(device, sampleBuffer, startReadPos);
        // Continuing that example with frames of 512: 15872 + 512 = 16384, which wraps to 384.
        startReadPos = (startReadPos + FrameLength) % count;

        if (!_autoDetect) {
            _audioDetected = true;
            _transmit = true;
        } else {
            float peak = 0;
            for (float s : sampleBuffer) peak = std::max(peak, s);
            const float now = world().time().time();
            if (peak >= _minimumSpeakingSampleValue) {
                _audioDetected = true;
                _transmit = true;
                _timeAtSilenceBegan = now;
            } else {
                _transmit = false;
                // Quiet frames are withheld at once, but the voice counts as ended only after the
                // timer. With the last loud frame at 10.0 s and a timer of 1 s, a quiet frame at
                // 10.5 keeps _audioDetected set and one at 11.1 clears it.
                if (_audioDetected && now - _timeAtSilenceBegan > _silenceTimer)
                    _audioDetected = false;
            }
        }

        if (_audioDetected) {
            _didDetect = true;
            auto frame = std::make_shared<AudioFrame>(sampleBuffer.size());
            for (size_t i = 0; i < sampleBuffer.size(); ++i) {
                // The largest integer not above sample x 32767, kept to its low 16 bits; a value
                // no integer type holds (not a number, far out of range) counts as silence.
                double v = std::floor(double(sampleBuffer[i]) * 32767.0);
                // Written as a negated range test so that NaN, which fails every comparison, also
                // becomes 0. In the normal range 0.5 gives 16383 and -0.5 gives -16384.
                if (!(v > -2147483649.0 && v < 2147483648.0)) v = 0;
                (*frame)[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(v));
            }
            if (_transmit && OnFrameCaptured.hasSubscribers()) OnFrameCaptured.raise(frame);
        } else if (_didDetect) {
            // _didDetect is cleared right after, so a stretch of silence raises this event once
            // and not for each quiet frame.
            if (OnRecordingStop.hasSubscribers()) OnRecordingStop.raise();
            _didDetect = false;
        }
    }
    if (OnRecordingStop.hasSubscribers()) OnRecordingStop.raise();
    // Comes last so that listeners are told of the stop before a restart begins a new recording.
    if (RestartRecording.hasSubscribers()) RestartRecording.raise();
}

}  // namespace samerti
