/*
 * Maps asset paths to files under one root folder and loads each with the loader set for its type,
 * caching what succeeds.
 */
#include "engine/scene/Assets.h"

namespace samerti {

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {}

Result<std::filesystem::path> Assets::resolve(std::string_view assetPath) const {
    if (assetPath.empty()) return fail("empty asset path");
    const std::filesystem::path relative(assetPath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return fail("asset paths are relative to the asset folder");
    // Whole path parts are compared, so "a/../b" is refused although it ends up inside, while
    // "a..b" passes.
    for (const auto& part : relative)
        if (part == "..") return fail("asset paths may not leave the asset folder");
    return root_ / relative;
}

Result<std::shared_ptr<const void>> Assets::loadErased(std::type_index type,
                                                       std::string_view assetPath) {
    // The type is part of the key because values are stored as void: one path loaded as two types
    // must give two entries.
    auto key = std::make_pair(type, std::string(assetPath));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    const std::string where = "asset " + std::string(assetPath);
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) return fail(where + ": no loader for this kind of asset");
    Result<std::filesystem::path> file = resolve(assetPath);
    if (!file) return std::move(file).context(where).failure();
    std::error_code ec;
    // With an error code the test does not throw; a file that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_regular_file(*file, ec)) return fail(where + ": no such file");
    Result<std::shared_ptr<const void>> value = loader->second(*file);
    if (!value) return std::move(value).context(where);
    // Failures are not stored, so the next load tries the file again.
    cache_.emplace(std::move(key), *value);
    return value;
}

}  // namespace samerti
