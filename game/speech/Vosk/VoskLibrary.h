#pragma once
// VoskLibrary: the recogniser library, loaded at run time by file name and reached through its
// C interface. Each function is looked up by name the first time it is used; a library that
// lacks one fails that call (and only that call) with the function named.
//
// Which file: the stored setting "libvosk" when it names one, else libvosk.so in the folder of
// the running binary (where the build puts ours).
//
// Thread-safe: the lookups may race harmlessly; every caller gets the same address.

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace samerti {

class Settings;

// Every function the binding knows; the first eight are the ones the game calls.
enum class VoskFunction {
    model_new,
    model_free,
    recognizer_new,
    recognizer_new_grm,
    recognizer_set_max_alternatives,
    recognizer_accept_waveform_s,
    recognizer_result,
    recognizer_free,
    // Declared, never called by the game.
    recognizer_new_spk,
    recognizer_set_words,
    recognizer_set_spk_model,
    recognizer_accept_waveform,
    recognizer_accept_waveform_f,
    recognizer_partial_result,
    recognizer_final_result,
    recognizer_reset,
    model_find_word,
    spk_model_new,
    spk_model_free,
    set_log_level,
    gpu_init,
    gpu_thread_init,
    count
};

// "vosk_model_new" for VoskFunction::model_new.
[[nodiscard]] std::string voskFunctionName(VoskFunction function);
// The functions the game calls.
[[nodiscard]] std::span<const VoskFunction> voskFunctionsCalled();

class VoskLibrary {
public:
    // Loads `file`; nullptr with the reason in `error` ("/x/libvosk.so: cannot open shared
    // object file: No such file or directory").
    [[nodiscard]] static std::shared_ptr<VoskLibrary> load(const std::filesystem::path& file,
                                                           std::string& error);
    // The file the game loads, given its settings (may be null).
    [[nodiscard]] static std::filesystem::path defaultPath(const Settings* settings);

    ~VoskLibrary();
    VoskLibrary(const VoskLibrary&) = delete;
    VoskLibrary& operator=(const VoskLibrary&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // The function's address, looked up on first use; throws std::runtime_error naming the
    // function and the library when it is missing.
    [[nodiscard]] void* resolve(VoskFunction function);
    template <class F>
    [[nodiscard]] F* function(VoskFunction which) {
        return reinterpret_cast<F*>(resolve(which));
    }

private:
    VoskLibrary(void* handle, std::filesystem::path path)
        : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::filesystem::path path_;
    std::array<std::atomic<void*>, size_t(VoskFunction::count)> resolved_{};
};

}  // namespace samerti
