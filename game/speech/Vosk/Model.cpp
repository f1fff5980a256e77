/*
 * Loads a model through the library's C functions and frees it again. The shared pointer to the
 * library is held as long as the wrapper, so the free function can still be reached in Release.
 */
#include "game/speech/Vosk/Model.h"

#include <stdexcept>

#include "game/speech/Vosk/VoskLibrary.h"

namespace samerti {

namespace {
using ModelNew = VoskModel*(const char*);
using ModelFree = void(VoskModel*);
}  // namespace

Model::Model(std::shared_ptr<VoskLibrary> library, const std::filesystem::path& folder)
    : library_(std::move(library)) {
    // If this gives null the constructor throws and the destructor never runs; there is no handle
    // to free.
    handle_ = library_->function<ModelNew>(VoskFunction::model_new)(folder.c_str());
    if (!handle_)
        throw std::runtime_error(library_->path().string() + " cannot load the model in " +
                                 folder.string());
}

Model::~Model() { Release(); }

void Model::Release() {
    std::lock_guard lock(mutex_);
    // Makes an explicit Release followed by the destructor free the handle once.
    if (!handle_) return;
    library_->function<ModelFree>(VoskFunction::model_free)(handle_);
    handle_ = nullptr;
}

VoskModel* Model::handle() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

}  // namespace samerti
