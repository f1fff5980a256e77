/*
 * Loads the recogniser library with dlopen and finds its functions with dlsym on first use. A
 * VoskFunction value serves as index into both the name table and the per-library cache of
 * addresses, so resolve needs no search once an address is stored.
 */
#include "game/speech/Vosk/VoskLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

#include "engine/app/Settings.h"

namespace samerti {

namespace {

// Must keep the order of VoskFunction: an entry out of place would resolve to another function,
// which would then be called through the wrong signature.
constexpr std::array<const char*, size_t(VoskFunction::count)> kNames = {
    "vosk_model_new",
    "vosk_model_free",
    "vosk_recognizer_new",
    "vosk_recognizer_new_grm",
    "vosk_recognizer_set_max_alternatives",
    "vosk_recognizer_accept_waveform_s",
    "vosk_recognizer_result",
    "vosk_recognizer_free",
    "vosk_recognizer_new_spk",
    "vosk_recognizer_set_words",
    "vosk_recognizer_set_spk_model",
    "vosk_recognizer_accept_waveform",
    "vosk_recognizer_accept_waveform_f",
    "vosk_recognizer_partial_result",
    "vosk_recognizer_final_result",
    "vosk_recognizer_reset",
    "vosk_model_find_word",
    "vosk_spk_model_new",
    "vosk_spk_model_free",
    "vosk_set_log_level",
    "vosk_gpu_init",
    "vosk_gpu_thread_init",
};

// Kept by hand beside the enum; a function the game starts to call has to be added here as well.
constexpr std::array<VoskFunction, 8> kCalled = {
    VoskFunction::model_new,
    VoskFunction::model_free,
    VoskFunction::recognizer_new,
    VoskFunction::recognizer_new_grm,
    VoskFunction::recognizer_set_max_alternatives,
    VoskFunction::recognizer_accept_waveform_s,
    VoskFunction::recognizer_result,
    VoskFunction::recognizer_free,
};

}  // namespace

std::string voskFunctionName(VoskFunction function) { return kNames[size_t(function)]; }

std::span<const VoskFunction> voskFunctionsCalled() { return kCalled; }

std::shared_ptr<VoskLibrary> VoskLibrary::load(const std::filesystem::path& file,
                                               std::string& error) {
    // Clears any earlier error text, so that the message read after a failed dlopen belongs to
    // that call. RTLD_NOW binds every symbol at load time, so an unresolved one shows up here and
    // not in the middle of a recognition.
    dlerror();
    // Never unloaded: a recogniser library keeps state of its own (threads, caches) that does
    // not survive its code going away.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : (file.string() + ": cannot be loaded");
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<VoskLibrary>(new VoskLibrary(handle, file));
}

std::filesystem::path VoskLibrary::defaultPath(const Settings* settings) {
    if (settings) {
        const std::string named = settings->getString("libvosk");
        if (!named.empty()) return named;
    }
    // On Linux this link leads to the running binary. If it cannot be read, the path falls back to
    // ./libvosk.so, relative to the working directory.
    std::error_code ec;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : binary.parent_path()) / "libvosk.so";
}

VoskLibrary::~VoskLibrary() {
    // Gives back the reference only; RTLD_NODELETE keeps the code mapped.
    if (handle_) dlclose(handle_);
}

void* VoskLibrary::resolve(VoskFunction function) {
    std::atomic<void*>& slot = resolved_[size_t(function)];
    // Two threads may both find the slot empty and both call dlsym, but they store the same
    // address. A missing function is not cached, so each later call looks again and throws again.
    if (void* known = slot.load(std::memory_order_acquire)) return known;
    void* found = dlsym(handle_, kNames[size_t(function)]);
    if (!found)
        throw std::runtime_error(path_.string() + " has no function " + kNames[size_t(function)]);
    slot.store(found, std::memory_order_release);
    return found;
}

}  // namespace samerti
