#pragma once
// VoskRecognizer: owns one recogniser handle made from a Model, with or without a grammar.
// Released once, like Model. Use it from one thread at a time (the recognition loop).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace samerti {

class Model;
class VoskLibrary;

class VoskRecognizer {
public:
    // vosk_recognizer_new; throws std::runtime_error when the library returns no handle.
    VoskRecognizer(const Model& model, float sampleRate);
    // vosk_recognizer_new_grm with a JSON array of phrases.
    VoskRecognizer(const Model& model, float sampleRate, const std::string& grammar);
    ~VoskRecognizer();
    VoskRecognizer(const VoskRecognizer&) = delete;
    VoskRecognizer& operator=(const VoskRecognizer&) = delete;

    void SetMaxAlternatives(int count);
    // Feeds `length` samples; true when an utterance is complete and Result() is ready.
    bool AcceptWaveform(const std::int16_t* samples, int length);
    // The last completed utterance's JSON text, copied out of the library.
    [[nodiscard]] std::string Result();

    void Release();

private:
    void* handle() const;

    std::shared_ptr<VoskLibrary> library_;
    mutable std::mutex mutex_;
    void* handle_ = nullptr;
};

}  // namespace samerti
