#pragma once
// libvosk.so opened at run time, as the game opens it, with every function of its C interface
// resolved by name. Used by asr-eval, the recogniser's tests and its benchmarks.

#include <string>

#include "speech-backend/include/vosk_api.h"

namespace samerti::asreval {

class VoskLibrary {
public:
    // Opens the library at `path`; on failure ok() is false and error() says why.
    explicit VoskLibrary(const std::string& path);
    ~VoskLibrary();
    VoskLibrary(const VoskLibrary&) = delete;
    VoskLibrary& operator=(const VoskLibrary&) = delete;

    [[nodiscard]] bool ok() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }

    decltype(&::vosk_model_new) model_new = nullptr;
    decltype(&::vosk_model_free) model_free = nullptr;
    decltype(&::vosk_model_find_word) model_find_word = nullptr;
    decltype(&::vosk_recognizer_new) recognizer_new = nullptr;
    decltype(&::vosk_recognizer_new_grm) recognizer_new_grm = nullptr;
    decltype(&::vosk_recognizer_new_spk) recognizer_new_spk = nullptr;
    decltype(&::vosk_recognizer_free) recognizer_free = nullptr;
    decltype(&::vosk_recognizer_set_max_alternatives) recognizer_set_max_alternatives = nullptr;
    decltype(&::vosk_recognizer_set_words) recognizer_set_words = nullptr;
    decltype(&::vosk_recognizer_set_spk_model) recognizer_set_spk_model = nullptr;
    decltype(&::vosk_recognizer_accept_waveform_s) recognizer_accept_waveform_s = nullptr;
    decltype(&::vosk_recognizer_accept_waveform) recognizer_accept_waveform = nullptr;
    decltype(&::vosk_recognizer_accept_waveform_f) recognizer_accept_waveform_f = nullptr;
    decltype(&::vosk_recognizer_result) recognizer_result = nullptr;
    decltype(&::vosk_recognizer_partial_result) recognizer_partial_result = nullptr;
    decltype(&::vosk_recognizer_final_result) recognizer_final_result = nullptr;
    decltype(&::vosk_recognizer_reset) recognizer_reset = nullptr;
    decltype(&::vosk_set_log_level) set_log_level = nullptr;
    decltype(&::vosk_gpu_init) gpu_init = nullptr;
    decltype(&::vosk_gpu_thread_init) gpu_thread_init = nullptr;
    decltype(&::vosk_spk_model_new) spk_model_new = nullptr;
    decltype(&::vosk_spk_model_free) spk_model_free = nullptr;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace samerti::asreval
