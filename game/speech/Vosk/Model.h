#pragma once
// Model: owns one recogniser model handle (vosk_model_new on a model folder). Released once:
// Release() frees the handle under the wrapper's lock and empties it; a second Release, and the
// destructor after one, do nothing.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace samerti {

class VoskLibrary;
struct VoskModel;

class Model {
public:
    // Loads the model in `folder`; throws std::runtime_error with the folder and the reason
    // when the library returns no handle.
    Model(std::shared_ptr<VoskLibrary> library, const std::filesystem::path& folder);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void Release();

    // The handle; null once released. Valid until Release.
    [[nodiscard]] VoskModel* handle() const;
    [[nodiscard]] const std::shared_ptr<VoskLibrary>& library() const { return library_; }

private:
    std::shared_ptr<VoskLibrary> library_;
    mutable std::mutex mutex_;
    VoskModel* handle_ = nullptr;
};

}  // namespace samerti
