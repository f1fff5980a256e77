/*
 * Reads ZIP archives through libzip, from a path or from a copy of bytes in memory, and unpacks
 * them in stages. Both ways of opening fill a State, which owns the libzip handle and the label
 * that starts error texts. Extraction first walks the whole entry table and refuses bad names,
 * links, encrypted entries and repeats. It then writes the entries into a temporary folder inside
 * the destination, and only after the last one reads back whole does it rename the top-level names
 * into place. Failures return early, so cleanup hangs on destructors.
 */
#include "engine/zip/ZipArchive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <set>
#include <system_error>

namespace samerti {

namespace fs = std::filesystem;

namespace {

// The text is copied into a std::string before zip_error_fini, because the error object owns the
// characters zip_error_strerror returns.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Splits on both separators: an archive made elsewhere may use backslashes.
std::vector<std::string> pathParts(const std::string& name) {
    // Empty parts are kept: "a//b" gives "a", "", "b" and "speech/" gives "speech", "". The last
    // part is pushed even when empty, so the result has at least one element and front() is valid
    // on it.
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Removes the hidden folder on every way out unless told the extraction moved it all.
struct TempFolderGuard {
    fs::path path;
    ~TempFolderGuard() {
        // An empty path means no folder was created yet. Removal uses the error_code overload, so
        // a failed delete does not throw out of a destructor.
        if (path.empty()) return;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

// Returns the tail of a sentence the caller starts with "entry NAME: ", or "" when the name is
// acceptable. It judges the text alone and never touches the disk.
std::string zipEntryPathProblem(const std::string& name) {
    if (name.empty()) return "has an empty name";
    if (name.find('\0') != std::string::npos) return "has a zero byte in its name";
    if (name.front() == '/' || name.front() == '\\') return "is an absolute path";
    // Looks only at the second character, so "C:x" is refused as well as "C:\x".
    if (name.size() >= 2 && name[1] == ':') return "starts with a drive letter";
    const std::vector<std::string> parts = pathParts(name);
    // "a//b" and "./a" are odd but stay inside.
    for (const std::string& part : parts)
        if (part == "..") return "leaves the folder";
    if (parts.size() == 1 && (parts[0] == "." || parts[0].empty())) return "names no file";
    return "";
}

struct ZipArchive::State {
    std::string label;
    // Must outlive zip: libzip reads from this buffer without copying it. The destructor body
    // discards the handle before the members are destroyed, which keeps that order.
    std::vector<std::byte> bytes;  // the archive in memory, for openBytes
    zip_t* zip = nullptr;
    ~State() {
        if (zip) zip_discard(zip);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipArchive::~ZipArchive() = default;

Result<std::unique_ptr<ZipArchive>> ZipArchive::openFile(const fs::path& file) {
    auto state = std::make_unique<State>();
    state->label = file.string();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return fail(state->label + (fs::exists(file, ec) ? ": not a file" : ": no such file"));
    // On an error file_size returns the largest value rather than 0, so an unreadable size passes
    // here and zip_open reports the cause.
    if (fs::file_size(file, ec) == 0) return fail(state->label + ": is empty");
    int code = 0;
    state->zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!state->zip) return fail(state->label + ": " + zipErrorText(code));
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(state)));
}

Result<std::unique_ptr<ZipArchive>> ZipArchive::openBytes(std::span<const std::byte> bytes,
                                                          std::string name) {
    auto state = std::make_unique<State>();
    state->label = std::move(name);
    state->bytes.assign(bytes.begin(), bytes.end());
    if (state->bytes.empty()) return fail(state->label + ": is empty");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by the State.
    zip_source_t* source =
        zip_source_buffer_create(state->bytes.data(), state->bytes.size(), 0, &error);
    if (source) {
        state->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // zip_open_from_source takes over the source only when it succeeds; after a failure it is
        // still ours to free.
        if (!state->zip) zip_source_free(source);
    }
    if (!state->zip) {
        std::string why = state->label + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(std::move(why));
    }
    zip_error_fini(&error);
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(state)));
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    const zip_int64_t n = zip_get_num_entries(state_->zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names skip libzip's character set conversion, the same form extractAll checks and
        // reports. A name that cannot be read becomes "", so positions still match entry indexes.
        const char* name = zip_get_name(state_->zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        names.emplace_back(name ? name : "");
    }
    return names;
}

Result<void> ZipArchive::extractAll(const fs::path& destination,
                                    const std::function<void(const ZipProgress&)>& progress) {
    const std::string& label = state_->label;
    auto failWith = [&](std::string why) -> Result<void> {
        return samerti::fail(label + ": " + std::move(why));
    };
    zip_t* zip = state_->zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0) return failWith("cannot list the entries");

    // Every entry is checked before anything is written.
    struct Entry {
        zip_uint64_t index;
        std::string name;
        bool folder;
        zip_uint64_t size;
    };
    std::vector<Entry> entries;
    std::set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
            return failWith("entry " + std::to_string(i) + ": cannot be read (" +
                            zip_strerror(zip) + ")");
        std::string name = st.name;
        if (std::string why = zipEntryPathProblem(name); !why.empty())
            return failWith("entry " + name + ": " + why);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return failWith("entry " + name + ": is encrypted");
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // The attributes hold a Unix mode only when the entry was made on Unix, in their upper 16
        // bits: 0xA1FF0000 shifts down to octal 120777, a symbolic link. A mode with no type bits
        // is let through, and the name decides whether it is a folder.
        if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode)) return failWith("entry " + name + ": is a link");
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
                return failWith("entry " + name + ": is not a plain file or folder");
        }
        const bool folder = name.back() == '/' || name.back() == '\\';
        // Trailing separators are dropped for the comparison, so "a/" and "a" count as the same
        // name and a folder cannot collide with a file.
        std::string key = name;
        while (!key.empty() && (key.back() == '/' || key.back() == '\\')) key.pop_back();
        if (!seen.insert(key).second)
            return failWith("entry " + name + ": is in the archive twice");
        entries.push_back(
            {zip_uint64_t(i), name, folder, (st.valid & ZIP_STAT_SIZE) ? st.size : 0});
    }

    std::error_code ec;
    // The outcome is judged by is_directory, since create_directories also returns false when the
    // folder already exists.
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec))
        return failWith("cannot create the folder " + destination.string());

    TempFolderGuard temp;
    // For an archive "model.zip" and process 812 the first try is ".model.zip.part812-0". Being
    // inside the destination, the folder can normally be emptied by plain renames on one file
    // system.
    const std::string base = "." + fs::path(label).filename().string() + ".part";
    for (int attempt = 0; attempt < 1000 && temp.path.empty(); ++attempt) {
        fs::path candidate =
            destination / (base + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        // True only when this call made the folder, so one left by another run is never adopted;
        // the next number is tried instead.
        if (fs::create_directory(candidate, ec)) temp.path = candidate;
    }
    if (temp.path.empty())
        return failWith("cannot create a folder to extract into in " + destination.string());

    ZipProgress step;
    step.entryCount = entries.size();
    step.folder = destination;
    std::vector<char> buffer(1 << 16);
    std::set<std::string> topLevel;
    for (const Entry& e : entries) {
        std::string relative = e.name;
        for (char& c : relative)
            if (c == '\\') c = '/';
        const fs::path target = temp.path / fs::path(relative).relative_path();
        // A set, so "speech/a" and "speech/b" lead to a single move of "speech".
        topLevel.insert(pathParts(e.name).front());
        if (e.folder) {
            fs::create_directories(target, ec);
            if (!fs::is_directory(target, ec))
                return failWith("entry " + e.name + ": cannot create the folder");
        } else {
            // Archives need not list their folders, so the parent is made for each file.
            fs::create_directories(target.parent_path(), ec);
            if (!fs::is_directory(target.parent_path(), ec))
                return failWith("entry " + e.name + ": cannot create its folder");
            zip_file_t* in = zip_fopen_index(zip, e.index, 0);
            if (!in) return failWith("entry " + e.name + ": " + zip_strerror(zip));
            // The "x" makes fopen fail if the file exists, which catches names that differ as text
            // but reach the same path, such as "a/b" and "a\b".
            std::FILE* out = std::fopen(target.c_str(), "wbx");
            if (!out) {
                zip_fclose(in);
                return failWith("entry " + e.name + ": cannot be written");
            }
            zip_uint64_t total = 0;
            std::string why;
            for (;;) {
                // Reading on until 0 matters: libzip compares the checksum when it reaches the end
                // of the entry, and a mismatch comes back as a negative count.
                const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
                if (got < 0) {
                    why = zip_file_strerror(in);
                    break;
                }
                if (got == 0) break;
                total += zip_uint64_t(got);
                if (std::fwrite(buffer.data(), 1, size_t(got), out) != size_t(got)) {
                    why = "cannot be written (disk full?)";
                    break;
                }
            }
            // Buffered data may only reach the disk here, so a failed close counts as a failed
            // write. Both files are closed before any return, and an earlier reason is kept.
            const bool closed = std::fclose(out) == 0;
            zip_fclose(in);
            if (why.empty() && !closed) why = "cannot be written (disk full?)";
            if (why.empty() && total != e.size)
                why = "holds " + std::to_string(total) + " bytes, not the " +
                      std::to_string(e.size) + " it claims";
            if (!why.empty()) return failWith("entry " + e.name + ": " + why);
        }
        ++step.entriesDone;
        step.entry = e.name;
        if (progress) progress(step);
    }

    // A separate pass before the first rename, so a clash is found while the destination is still
    // untouched. symlink_status does not follow links, so a dangling link also counts as existing.
    for (const std::string& name : topLevel)
        if (fs::exists(fs::symlink_status(destination / name, ec)))
            return failWith(name + " already exists in " + destination.string());
    for (const std::string& name : topLevel) {
        fs::rename(temp.path / name, destination / name, ec);
        if (ec)
            return failWith("cannot move " + name + " into " + destination.string() + ": " +
                            ec.message());
    }

    // The closing report comes after the moves, with entriesDone equal to entryCount. An archive
    // without entries gets this report alone.
    step.entry.clear();
    step.allExtracted = true;
    if (progress) progress(step);
    return ok();
}

}  // namespace samerti
