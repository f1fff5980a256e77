#pragma once
// The model folder's manifest, manifest.tsv: one line per file of the folder, its size in bytes,
// its SHA-256 and its path relative to the folder, separated by tabs ('#' starts a comment). The
// build writes it while staging the folder. PocketSphinx trusts its model files (a truncated mdef
// or one flipped byte in the means ends the process inside it), so every file it will read is
// checked against the manifest first.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti::asr {

struct ManifestEntry {
    std::filesystem::path path;  // relative to the model folder
    std::uintmax_t size = 0;
    std::string sha256;
};

class Manifest {
public:
    static constexpr const char* kFileName = "manifest.tsv";

    // Reads `folder`/manifest.tsv.
    static Result<Manifest> read(const std::filesystem::path& folder);

    // Whether `file` (a path inside the folder) is listed.
    [[nodiscard]] bool lists(const std::filesystem::path& file) const;
    // Checks the listed files under `under` (a file, or a folder holding files) against their
    // sizes, and their hashes unless `sizesOnly`; a failure names the file.
    [[nodiscard]] Result<void> verify(const std::filesystem::path& under, bool sizesOnly) const;
    // Checks every listed file. Sizes first, so a truncated file is named before anything is read.
    [[nodiscard]] Result<void> verifyAll() const;

    [[nodiscard]] const std::vector<ManifestEntry>& entries() const { return entries_; }

private:
    std::filesystem::path folder_;
    std::vector<ManifestEntry> entries_;
};

// The SHA-256 of a file as 64 hexadecimal digits, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> fileSha256(const std::filesystem::path& file);

}  // namespace samerti::asr
