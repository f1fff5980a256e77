// The exported C functions: argument checks and handle bookkeeping around Model and Recognizer.

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

// The library is built with hidden symbols; the functions of the interface alone are exported.
#pragma GCC visibility push(default)
#include "speech-backend/include/vosk_api.h"
#pragma GCC visibility pop

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"

using samerti::asr::logError;
using samerti::asr::logInfo;
using samerti::asr::warnOnce;

// A model handle shares the loaded model with every recogniser made from it, so freeing the
// handle first is safe.
struct VoskModel {
    std::shared_ptr<const samerti::asr::Model> model;
};

// Sole owner of its recogniser: deleting the handle destroys it, with any odd byte it holds back.
// makeRecognizer builds a handle only around a recogniser that exists, so the functions below
// check the handle and not the pointer inside.
struct VoskRecognizer {
    std::unique_ptr<samerti::asr::Recognizer> recognizer;
};

namespace {

// A whole number that float holds exactly, so the plain != below refuses any other rate and never
// a true 16000.
constexpr float kSampleRate = 16000.0f;

// The one path behind all three vosk_recognizer_new functions. A null grammarText means no grammar
// at all, not an empty one. Failures handled here come back as null; apart from a null model, each
// logs its reason first, since the C interface has no other way to tell it.
VoskRecognizer* makeRecognizer(VoskModel* model, float sampleRate, const char* grammarText) {
    if (model == nullptr) {
        return nullptr;
    }
    if (sampleRate != kSampleRate) {
        logError("cannot recognise audio at " + std::to_string(sampleRate) +
                 " Hz: the acoustic model hears 16000 Hz only");
        return nullptr;
    }
    std::string error;
    std::optional<samerti::asr::Grammar> grammar;
    if (grammarText != nullptr) {
        grammar = samerti::asr::parseGrammar(grammarText, error);
        if (!grammar) {
            logError("recogniser not created: " + error);
            return nullptr;
        }
    }
    // A C caller cannot catch a C++ exception, so a std::exception thrown during creation becomes
    // a log line and null, just like a refusal reported through `error`.
    try {
        auto recognizer = samerti::asr::Recognizer::create(model->model, std::move(grammar), error);
        if (!recognizer) {
            logError("recogniser not created: " + error);
            return nullptr;
        }
        return new VoskRecognizer{std::move(recognizer)};
    } catch (const std::exception& e) {
        logError(std::string("recogniser not created: ") + e.what());
        return nullptr;
    }
}

// Common end of the three accept functions. They have checked the handle and the length already,
// so the answer here is only 1 or 0, and -1 stays reserved for bad arguments.
int acceptSamples(VoskRecognizer* recognizer, const std::int16_t* data, std::size_t count) {
    return recognizer->recognizer->accept({data, count}) ? 1 : 0;
}

}  // namespace

// Loading can fail in two ways, an empty pointer with `error` filled in or a thrown
// std::exception; the caller sees null for both.
VoskModel* vosk_model_new(const char* model_path) {
    if (model_path == nullptr) {
        return nullptr;
    }
    std::string error;
    try {
        auto model = samerti::asr::Model::load(model_path, error);
        if (!model) {
            logError("model not loaded: " + error);
            return nullptr;
        }
        logInfo(std::string("model loaded from ") + model_path);
        return new VoskModel{std::move(model)};
    } catch (const std::exception& e) {
        logError(std::string("model not loaded: ") + e.what());
        return nullptr;
    }
}

void vosk_model_free(VoskModel* model) { delete model; }

// A null argument gives -1; otherwise findWord's answer goes back unchanged.
int vosk_model_find_word(VoskModel* model, const char* word) {
    if (model == nullptr || word == nullptr) {
        return -1;
    }
    return model->model->findWord(word);
}

VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate) {
    return makeRecognizer(model, sample_rate, nullptr);
}

// Null has to be stopped here: makeRecognizer reads it as "no grammar" and would hand back a
// recogniser without the limits the caller asked for.
VoskRecognizer* vosk_recognizer_new_grm(VoskModel* model, float sample_rate, const char* grammar) {
    if (grammar == nullptr) {
        return nullptr;
    }
    return makeRecognizer(model, sample_rate, grammar);
}

// The speaker model is never looked at, so null is accepted for it. The model check comes before
// the warning, so a call refused for want of a model says nothing about speakers.
VoskRecognizer* vosk_recognizer_new_spk(VoskModel* model, float sample_rate,
                                        VoskSpkModel* spk_model) {
    if (model == nullptr) {
        return nullptr;
    }
    warnOnce("spk", "speaker identification is not available; results carry no speaker vector");
    return makeRecognizer(model, sample_rate, nullptr);
}

void vosk_recognizer_free(VoskRecognizer* recognizer) { delete recognizer; }

void vosk_recognizer_set_max_alternatives(VoskRecognizer* recognizer, int max_alternatives) {
    if (recognizer != nullptr) {
        recognizer->recognizer->setMaxAlternatives(max_alternatives);
    }
}

void vosk_recognizer_set_words(VoskRecognizer* recognizer, int words) {
    if (recognizer != nullptr) {
        recognizer->recognizer->setWords(words != 0);
    }
}

void vosk_recognizer_set_spk_model(VoskRecognizer* recognizer, VoskSpkModel* spk_model) {
    if (recognizer != nullptr) {
        warnOnce("spk", "speaker identification is not available; results carry no speaker vector");
    }
}

int vosk_recognizer_accept_waveform_s(VoskRecognizer* recognizer, const short* data, int length) {
    if (recognizer == nullptr || length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    return acceptSamples(recognizer, data, static_cast<std::size_t>(length));
}

// Takes raw bytes, low byte first, cut anywhere. An odd byte at the end waits in pendingByte for
// the next call. Chunks of 3 and 5 bytes give 1 sample with a byte held, then 3 samples: the held
// byte with the first new one, and two whole pairs.
int vosk_recognizer_accept_waveform(VoskRecognizer* recognizer, const char* data, int length) {
    if (recognizer == nullptr || length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    auto& pending = recognizer->recognizer->pendingByte;
    std::vector<std::int16_t> samples;
    // The extra one covers the joined sample: 5 bytes after a held one make 3 samples, which is 5
    // / 2 + 1.
    samples.reserve(static_cast<std::size_t>(length) / 2 + 1);
    // Read as unsigned: where char is signed, a low byte of 0x80 or more would widen to a negative
    // number and wipe out the high byte in the OR.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    int i = 0;
    if (pending && length > 0) {
        // The held byte came first, so it is the low half: 0x34 held and 0x12 arriving make
        // 0x1234.
        samples.push_back(static_cast<std::int16_t>(*pending | (bytes[0] << 8)));
        pending.reset();
        i = 1;
    }
    for (; i + 1 < length; i += 2) {
        samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    // True only for a lone last byte. An empty chunk skips this and the join above, so a byte held
    // earlier stays held.
    if (i < length) {
        pending = bytes[i];
    }
    return acceptSamples(recognizer, samples.data(), samples.size());
}

int vosk_recognizer_accept_waveform_f(VoskRecognizer* recognizer, const float* data, int length) {
    if (recognizer == nullptr || length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    // Samples on the 16-bit scale, clamped; NaN (a broken capture path) is heard as silence, since
    // converting it to an integer is undefined.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        // NaN is tested first because clamp would let it through; infinities end at the limits.
        const float v = std::isnan(data[i]) ? 0.0f : std::clamp(data[i], -32768.0f, 32767.0f);
        // The cast cuts towards zero, so 1234.7 becomes 1234 and -0.9 becomes 0.
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v);
    }
    return acceptSamples(recognizer, samples.data(), samples.size());
}

// The pointer is passed on without a copy; a null handle gives null, not an empty result.
const char* vosk_recognizer_result(VoskRecognizer* recognizer) {
    return recognizer == nullptr ? nullptr : recognizer->recognizer->result();
}

const char* vosk_recognizer_partial_result(VoskRecognizer* recognizer) {
    return recognizer == nullptr ? nullptr : recognizer->recognizer->partialResult();
}

const char* vosk_recognizer_final_result(VoskRecognizer* recognizer) {
    return recognizer == nullptr ? nullptr : recognizer->recognizer->finalResult();
}

void vosk_recognizer_reset(VoskRecognizer* recognizer) {
    if (recognizer != nullptr) {
        recognizer->recognizer->reset();
    }
}

void vosk_set_log_level(int log_level) { samerti::asr::setLogLevel(log_level); }

void vosk_gpu_init(void) { warnOnce("gpu", "no GPU is used: recognition runs on the CPU"); }

void vosk_gpu_thread_init(void) { warnOnce("gpu", "no GPU is used: recognition runs on the CPU"); }

// Null on every call, which is why vosk_spk_model_free has nothing to release.
VoskSpkModel* vosk_spk_model_new(const char* model_path) {
    warnOnce("spk-model", "speaker models are not available; none was loaded");
    return nullptr;
}

void vosk_spk_model_free(VoskSpkModel* model) {}
