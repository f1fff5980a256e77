/*
 * Loads a shared library and fills one function pointer for each name, all in the constructor. A
 * failed load or a missing name leaves a message in error_, which is what ok() tests, so callers
 * check that before using a pointer. The destructor unloads the library, after which the pointers
 * lead nowhere.
 */
#include "tools/asr-eval/VoskLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace samerti::asreval {

VoskLibrary::VoskLibrary(const std::string& path) {
    // RTLD_NOW binds the library's own undefined symbols at once, so a missing dependency shows up
    // here and not in a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // Read once into a variable, because dlerror clears its message when called.
        const char* why = dlerror();
        error_ = "cannot load " + path + ": " + (why != nullptr ? why : "unknown reason");
        return;
    }
    auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle_, name));
        // Only the first missing name is reported; the rest are still looked up.
        if (function == nullptr && error_.empty()) {
            error_ = path + " does not export " + name;
        }
    };
    resolve(model_new, "vosk_model_new");
    resolve(model_free, "vosk_model_free");
    resolve(model_find_word, "vosk_model_find_word");
    resolve(recognizer_new, "vosk_recognizer_new");
    resolve(recognizer_new_grm, "vosk_recognizer_new_grm");
    resolve(recognizer_new_spk, "vosk_recognizer_new_spk");
    resolve(recognizer_free, "vosk_recognizer_free");
    resolve(recognizer_set_max_alternatives, "vosk_recognizer_set_max_alternatives");
    resolve(recognizer_set_words, "vosk_recognizer_set_words");
    resolve(recognizer_set_spk_model, "vosk_recognizer_set_spk_model");
    resolve(recognizer_accept_waveform_s, "vosk_recognizer_accept_waveform_s");
    resolve(recognizer_accept_waveform, "vosk_recognizer_accept_waveform");
    resolve(recognizer_accept_waveform_f, "vosk_recognizer_accept_waveform_f");
    resolve(recognizer_result, "vosk_recognizer_result");
    resolve(recognizer_partial_result, "vosk_recognizer_partial_result");
    resolve(recognizer_final_result, "vosk_recognizer_final_result");
    resolve(recognizer_reset, "vosk_recognizer_reset");
    resolve(set_log_level, "vosk_set_log_level");
    resolve(gpu_init, "vosk_gpu_init");
    resolve(gpu_thread_init, "vosk_gpu_thread_init");
    resolve(spk_model_new, "vosk_spk_model_new");
    resolve(spk_model_free, "vosk_spk_model_free");
}

VoskLibrary::~VoskLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

}  // namespace samerti::asreval
