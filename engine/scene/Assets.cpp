#include "engine/scene/Assets.h"

namespace samerti {

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> Assets::resolve(std::string_view assetPath,
                                                     std::string* why) const {
    auto refuse = [&](const char* reason) -> std::optional<std::filesystem::path> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (assetPath.empty()) return refuse("empty asset path");
    const std::filesystem::path relative(assetPath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse("asset paths are relative to the asset folder");
    for (const auto& part : relative)
        if (part == "..") return refuse("asset paths may not leave the asset folder");
    return root_ / relative;
}

std::shared_ptr<const void> Assets::loadErased(std::type_index type, std::string_view assetPath,
                                               std::string* error) {
    auto key = std::make_pair(type, std::string(assetPath));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    auto report = [&](const std::string& reason) -> std::shared_ptr<const void> {
        if (error) *error = "asset " + std::string(assetPath) + ": " + reason;
        return nullptr;
    };
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) return report("no loader for this kind of asset");
    std::string why;
    const auto file = resolve(assetPath, &why);
    if (!file) return report(why);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) return report("no such file");
    std::shared_ptr<const void> value = loader->second(*file, why);
    if (!value) return report(why.empty() ? "cannot be read" : why);
    cache_.emplace(std::move(key), value);
    return value;
}

}  // namespace samerti
