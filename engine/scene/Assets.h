#pragma once
// Assets: the read-only asset folder and a cache of what has been loaded from it.
//
// An asset path is relative to the asset folder, with forward slashes: "sounds/jerit.ogg",
// "templates/kuntilanak.json". A path that would leave the folder ("..", absolute) is refused.
// Each asset type has one loader, set by the service that owns the type (audio clips by audio,
// meshes by rendering, templates by the scene core); a loaded asset is shared and immutable.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "engine/core/Result.h"

namespace samerti {

// A loaded asset as a field holds it: the path it came from and the shared, immutable value.
template <class T>
class Asset {
public:
    Asset() = default;
    Asset(std::string path, std::shared_ptr<const T> value)
        : path_(std::move(path)), value_(std::move(value)) {}

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const T* get() const { return value_.get(); }
    [[nodiscard]] const std::shared_ptr<const T>& shared() const { return value_; }
    explicit operator bool() const { return bool(value_); }
    const T* operator->() const { return value_.get(); }
    const T& operator*() const { return *value_; }
    friend bool operator==(const Asset& a, const Asset& b) { return a.value_ == b.value_; }

private:
    std::string path_;
    std::shared_ptr<const T> value_;
};

class Assets {
public:
    // Reads a file into a T, or says why it cannot.
    template <class T>
    using Loader =
        std::function<Result<std::shared_ptr<const T>>(const std::filesystem::path& file)>;

    explicit Assets(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    // The file an asset path names; a failure if the path is empty, absolute, or leaves the asset
    // folder.
    [[nodiscard]] Result<std::filesystem::path> resolve(std::string_view assetPath) const;

    template <class T>
    void setLoader(Loader<T> loader) {
        loaders_[std::type_index(typeid(T))] =
            [loader = std::move(loader)](
                const std::filesystem::path& file) -> Result<std::shared_ptr<const void>> {
            Result<std::shared_ptr<const T>> value = loader(file);
            if (!value) return value.failure();
            return std::shared_ptr<const void>(std::move(*value));
        };
    }
    template <class T>
    [[nodiscard]] bool hasLoader() const {
        return loaders_.contains(std::type_index(typeid(T)));
    }

    // Loads (or finds in the cache) the asset at `assetPath`. A failure names the path and the
    // reason ("asset sounds/pintu.wav: no such file").
    template <class T>
    [[nodiscard]] Result<Asset<T>> load(std::string_view assetPath) {
        Result<std::shared_ptr<const void>> value =
            loadErased(std::type_index(typeid(T)), assetPath);
        if (!value) return value.failure();
        return Asset<T>(std::string(assetPath),
                        std::static_pointer_cast<const T>(std::move(*value)));
    }

    // Forgets every cached asset (held Assets stay valid).
    void clearCache() { cache_.clear(); }

private:
    using ErasedLoader =
        std::function<Result<std::shared_ptr<const void>>(const std::filesystem::path&)>;
    Result<std::shared_ptr<const void>> loadErased(std::type_index type,
                                                   std::string_view assetPath);

    std::filesystem::path root_;
    std::map<std::type_index, ErasedLoader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, std::less<>>
        cache_;
};

}  // namespace samerti
