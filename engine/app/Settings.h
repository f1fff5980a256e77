#pragma once
// Stored settings: a small key-value store of typed entries that outlives the run (the room to
// load, what has been unlocked, volume and look sensitivity).
//
//   Reading      has, getInt, getFloat, getString, keys
//   Writing      setInt, setFloat, setString, remove, clear
//   The file     file, persistent
//
// Every entry has one kind: int, float or string. Reading an entry as another kind than it was
// stored with gives the fallback, as a missing key does; `has` tells the two apart. Storing a value
// under a key that holds another kind replaces the entry, kind and all.
//
// Every change is written through to the file at once, so a game killed between frames loses
// nothing. The write is atomic: the whole store goes to a temporary file in the same folder, is
// flushed to the disk and renamed over the old file, so the file on disk is always either the old
// store or the new one. Setting a value the entry already holds writes nothing.
//
// The file is JSON, one object per key holding its kind and value, keys in sorted order:
//   { "Volume": { "kind": "float", "value": 0.5 }, "room": { "kind": "string", "value": "hutan" } }
//
// Trouble with the file never stops the game:
// - A damaged file (not JSON, another shape, a value that does not match its kind, empty) is
//   reported with one error line, renamed aside to "<file>.damaged" (or "<file>.damaged.2", .3 …
//   when earlier copies are kept there) with its bytes untouched, and the store starts empty.
// - A file that exists but cannot be read, or that cannot be moved aside, is reported and left
//   alone; the store then works in memory only for the rest of the run, so it never overwrites
//   what it could not read.
// - A failed write is reported once; the store keeps the change in memory and writes the whole
//   store again at the next change (a line says so when a write succeeds again).
//
// Use from the main thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace samerti {

enum class SettingKind { Int, Float, String };

class Settings {
public:
    // Loads `file` (typically "settings.json" in the data folder). A missing file is a fresh store;
    // its folder is created at the first write.
    explicit Settings(std::filesystem::path file);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    Settings(Settings&&) = default;
    Settings& operator=(Settings&&) = default;

    // ---- Reading -------------------------------------------------------------------------------

    [[nodiscard]] bool has(std::string_view key) const;  // an entry of any kind
    [[nodiscard]] std::optional<SettingKind> kindOf(std::string_view key) const;
    [[nodiscard]] int getInt(std::string_view key, int fallback = 0) const;
    [[nodiscard]] float getFloat(std::string_view key, float fallback = 0.0f) const;
    [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = "") const;
    [[nodiscard]] std::vector<std::string> keys() const;  // sorted

    // ---- Writing (each writes the file before it returns) ---------------------------------------

    void setInt(std::string_view key, int value);
    // `value` must be finite: JSON has no NaN or infinity, so those are refused with a warning and
    // the entry keeps what it held.
    void setFloat(std::string_view key, float value);
    // `value` must be UTF-8 (JSON text is); other bytes are refused with a warning and the entry
    // keeps what it held.
    void setString(std::string_view key, std::string_view value);
    void remove(std::string_view key);  // no entry: nothing happens
    void clear();

    // ---- The file ------------------------------------------------------------------------------

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // False when the file could not be read or kept aside at start: the store is in memory only.
    [[nodiscard]] bool persistent() const { return persistent_; }

private:
    using Value = std::variant<int, float, std::string>;

    template <typename T>
    void set(std::string_view key, T value);
    void load();
    void save();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> entries_;
    bool persistent_ = true;
    bool writeFailing_ = false;  // the last write failed and was reported
};

}  // namespace samerti
