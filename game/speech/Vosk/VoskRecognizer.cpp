/*
 * Wraps one recogniser handle: built from a live model, fed 16-bit samples, asked for its JSON
 * result, then released. The calls that use the handle fetch it through handle(), which throws
 * after Release, so a null pointer never reaches the library. Failures the library reports as null
 * or a negative number become exceptions.
 */
#include "game/speech/Vosk/VoskRecognizer.h"

#include <cstring>
#include <stdexcept>

#include "game/speech/Vosk/Model.h"
#include "game/speech/Vosk/VoskLibrary.h"

namespace samerti {

namespace {
using RecognizerNew = void*(VoskModel*, float);
using RecognizerNewGrm = void*(VoskModel*, float, const char*);
using SetMax = void(void*, int);
using Accept = int(void*, const short*, int);
using ResultFn = const char*(void*);
using Free = void(void*);

// Called before the library is, so that a released model ends in an exception and not in a null
// argument.
void* requireModel(const Model& model) {
    if (!model.handle()) throw std::runtime_error("the model has been released");
    return model.handle();
}
}  // namespace

VoskRecognizer::VoskRecognizer(const Model& model, float sampleRate) : library_(model.library()) {
    requireModel(model);
    handle_ =
        library_->function<RecognizerNew>(VoskFunction::recognizer_new)(model.handle(), sampleRate);
    // Throwing here means the destructor does not run, which is fine as no handle was made.
    if (!handle_) throw std::runtime_error(library_->path().string() + " made no recogniser");
}

// Differs from the other constructor in passing a grammar, which limits recognition to the phrases
// it lists.
VoskRecognizer::VoskRecognizer(const Model& model, float sampleRate, const std::string& grammar)
    : library_(model.library()) {
    requireModel(model);
    handle_ = library_->function<RecognizerNewGrm>(VoskFunction::recognizer_new_grm)(
        model.handle(), sampleRate, grammar.c_str());
    if (!handle_)
        throw std::runtime_error(library_->path().string() +
                                 " made no recogniser for the grammar " + grammar);
}

VoskRecognizer::~VoskRecognizer() { Release(); }

void* VoskRecognizer::handle() const {
    std::lock_guard lock(mutex_);
    if (!handle_) throw std::runtime_error("the recogniser has been released");
    return handle_;
}

void VoskRecognizer::SetMaxAlternatives(int count) {
    library_->function<SetMax>(VoskFunction::recognizer_set_max_alternatives)(handle(), count);
}

bool VoskRecognizer::AcceptWaveform(const std::int16_t* samples, int length) {
    const int done = library_->function<Accept>(VoskFunction::recognizer_accept_waveform_s)(
        handle(), reinterpret_cast<const short*>(samples), length);
    // The library's int has three meanings: negative is a failure, 0 means the utterance goes on,
    // and a positive value means it has ended and Result can be read. The length counts samples,
    // not bytes.
    if (done < 0) throw std::runtime_error(library_->path().string() + " refused the audio");
    return done != 0;
}

std::string VoskRecognizer::Result() {
    const char* text = library_->function<ResultFn>(VoskFunction::recognizer_result)(handle());
    // Copied at once, because the text belongs to the recogniser and a later call on it may
    // replace it. Null becomes an empty string.
    return text ? std::string(text, std::strlen(text)) : std::string();
}

void VoskRecognizer::Release() {
    std::lock_guard lock(mutex_);
    // A second call, or the destructor after an explicit Release, finds null and does nothing.
    if (!handle_) return;
    library_->function<Free>(VoskFunction::recognizer_free)(handle_);
    handle_ = nullptr;
}

}  // namespace samerti
