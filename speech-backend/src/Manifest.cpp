/*
 * Reads the tab-separated list of a model folder's files and checks the files on disk against it.
 * Entry paths and the paths callers pass in are compared as normalised text relative to the
 * folder, so both sides must take the same form. read admits only well-formed entries that stay
 * inside the folder, and verify relies on this when it joins an entry's path to the folder. verify
 * passes over what the list does not name, so a caller that needs a file covered asks lists first.
 */
#include "speech-backend/src/Manifest.h"

#include <charconv>
#include <fstream>
#include <system_error>
#include <vector>

#include "speech-backend/src/Sha256.h"

namespace samerti::asr {
namespace {

namespace fs = std::filesystem;

// Works on the text of the paths alone, without touching the disk or resolving links. Both must be
// absolute or both relative, or the result is empty. The folder itself gives ".".
std::string relativeName(const fs::path& folder, const fs::path& file) {
    return file.lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
}

// Upper-case digits are refused, because verify compares hashes as plain strings.
bool isHex(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::optional<std::string> fileSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Sha256 hash;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // The last read usually comes up short and sets the fail state, yet its bytes count, so
        // they are hashed before the loop tests the stream. A file of 150000 bytes gives two full
        // blocks of 65536 and one of 18928.
        hash.update({reinterpret_cast<const std::uint8_t*>(buffer.data()), got});
    }
    // Reaching the end of the file also stops the loop; only bad() tells a read error from it.
    if (in.bad()) {
        return std::nullopt;
    }
    return hash.hex();
}

Result<Manifest> Manifest::read(const fs::path& folder) {
    const fs::path path = folder / kFileName;
    std::ifstream in(path);
    if (!in) {
        return fail("model folder " + folder.string() + " has no readable " + kFileName +
                    " (the list of its files, their sizes and hashes)");
    }
    Manifest manifest;
    manifest.folder_ = folder;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        ManifestEntry entry;
        bool ok = tab2 != std::string::npos;
        if (ok) {
            const char* begin = line.data();
            auto [end, ec] = std::from_chars(begin, begin + tab1, entry.size);
            entry.sha256 = line.substr(tab1 + 1, tab2 - tab1 - 1);
            entry.path = fs::path(line.substr(tab2 + 1)).lexically_normal();
            const std::string name = entry.path.generic_string();
            // The size must fill its whole field, so "12x" fails. Paths that are absolute, or
            // begin with ".." once normalised, are refused.
            ok = ec == std::errc() && end == begin + tab1 && isHex(entry.sha256) && !name.empty() &&
                 entry.path.is_relative() && name != "." && name.rfind("..", 0) != 0;
        }
        if (!ok) {
            return fail(path.string() + " line " + std::to_string(lineNumber) +
                        ": expected a size, a SHA-256 and a path inside the folder, tab-separated");
        }
        manifest.entries_.push_back(std::move(entry));
    }
    if (manifest.entries_.empty()) {
        return fail(path.string() + " lists no files");
    }
    return manifest;
}

bool Manifest::lists(const fs::path& file) const {
    const std::string name = relativeName(folder_, file);
    for (const auto& entry : entries_) {
        if (entry.path.generic_string() == name) {
            return true;
        }
    }
    return false;
}

Result<void> Manifest::verify(const fs::path& under, bool sizesOnly) const {
    const std::string prefix = relativeName(folder_, under);
    for (const auto& entry : entries_) {
        const std::string name = entry.path.generic_string();
        // The added slash keeps siblings apart: for the prefix "am", "am/mdef" is checked and
        // "am2/mdef" is not. If no entry matches, the result is success.
        if (prefix != "." && name != prefix && name.rfind(prefix + "/", 0) != 0) {
            continue;
        }
        const fs::path file = folder_ / entry.path;
        std::error_code ec;
        const auto size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
        if (ec || !fs::is_regular_file(file, ec)) {
            return fail("model file " + file.string() + " is missing or cannot be read");
        }
        if (size != entry.size) {
            return fail("model file " + file.string() + " is damaged: " + std::to_string(size) +
                        " bytes where the manifest says " + std::to_string(entry.size));
        }
        if (sizesOnly) {
            continue;
        }
        const auto hash = fileSha256(file);
        if (!hash) {
            return fail("model file " + file.string() + " cannot be read");
        }
        if (*hash != entry.sha256) {
            return fail("model file " + file.string() +
                        " is damaged: its SHA-256 differs from the manifest's");
        }
    }
    return ok();
}

Result<void> Manifest::verifyAll() const {
    // Passing the folder itself gives the prefix ".", which lets every entry through.
    if (auto sizes = verify(folder_, true); !sizes) {
        return sizes;
    }
    return verify(folder_, false);
}

}  // namespace samerti::asr
