#pragma once
// ZipArchive: reads a ZIP archive from a file or from bytes in memory and extracts it into a
// folder. The speech model ships as one.
//
// Contents: opening, extracting, what is refused.
//
//     Result<std::unique_ptr<ZipArchive>> opened = ZipArchive::openFile(assets /
//     "speech/model-ayat.zip"); if (!opened) { Log::error(opened.error()); return; } Result<void>
//     done = (*opened)->extractAll(dataFolder, [](const ZipProgress& p) {
//         if (p.allExtracted) use(p.folder);
//     });
//     if (!done) Log::error(done.error());
//
// Extraction is all or nothing. Every entry is first written into a new hidden folder beside
// the destination (".NAME.partN"); only when every entry has been read whole (its checksum
// matching) are the archive's top-level files and folders moved into the destination, each with
// one rename. A damaged archive, a full disk or a refused entry therefore leaves nothing in the
// destination that a later start could take for a finished extraction, and the hidden folder is
// removed. A top-level name that already exists in the destination fails the extraction before
// anything is moved.
//
// Refused entries (the extraction fails and names the entry): an absolute path, a path with a
// ".." part, a drive letter or a backslash-rooted path, an empty name, a symbolic link (or any
// entry whose stored attributes say it is not a plain file or folder), an encrypted entry, and a
// name given twice. Nothing is ever written outside the hidden folder and the destination.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

class ZipArchive;

// One step of an extraction, reported after each entry is written and once at the end.
struct ZipProgress {
    size_t entriesDone = 0;        // entries written so far
    size_t entryCount = 0;         // entries in the archive
    std::string entry;             // the entry just written; empty in the last report
    bool allExtracted = false;     // the last report: every entry is in the destination
    std::filesystem::path folder;  // the destination folder (in every report)
};

class ZipArchive {
public:
    // Opens the archive in `file`; errors start with the file ("model.zip: Not a zip archive").
    [[nodiscard]] static Result<std::unique_ptr<ZipArchive>> openFile(
        const std::filesystem::path& file);
    // Opens an archive held in memory; the bytes are copied. `name` labels errors.
    [[nodiscard]] static Result<std::unique_ptr<ZipArchive>> openBytes(
        std::span<const std::byte> bytes, std::string name);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names in archive order.
    [[nodiscard]] std::vector<std::string> entryNames() const;

    // Extracts every entry into `destination` (created if missing), all or nothing (see above).
    // `progress` may be empty. A failure names what failed and, for an entry, which:
    // "model.zip: entry ../evil: leaves the folder".
    Result<void> extractAll(const std::filesystem::path& destination,
                            const std::function<void(const ZipProgress&)>& progress = {});

private:
    struct State;
    explicit ZipArchive(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Why `name` may not be extracted ("" when it may): the path rules above, applied to the name.
[[nodiscard]] std::string zipEntryPathProblem(const std::string& name);

}  // namespace samerti
