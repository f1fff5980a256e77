#pragma once
// Whole files in the data folder: read at once, and replaced at once so that a crash or a power
// loss mid-write leaves either the old file or the new one, never a torn one.
//
//   readWholeFile      the bytes, nothing when the file is missing, or why it cannot be read
//   replaceWholeFile   writes "<file>.tmp" beside it, flushes it to the disk, renames it over the
//                      file and flushes the folder; on failure the temporary file is removed and
//                      the old file is untouched

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace samerti {

// The file's bytes, or nothing when there is no file (no such file, or a file where a folder of
// its path should be). A failure says why, in the system's words ("Permission denied").
[[nodiscard]] Result<std::optional<std::string>> readWholeFile(const std::filesystem::path& file);

// Creates the file's folder when needed. A failure names the step and the reason ("writing
// save.xml.tmp: No space left on device").
[[nodiscard]] Result<void> replaceWholeFile(const std::filesystem::path& file,
                                            std::string_view bytes);

}  // namespace samerti
