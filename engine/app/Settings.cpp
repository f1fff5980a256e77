/*
 * Keeps typed settings in an in-memory map and mirrors that map to a JSON file. The constructor
 * runs load(), which takes the file's bytes through the JSON parser and decode() into entries_;
 * the getters then read only the map. The typed setters vet their value and go through set(),
 * which, like remove() and clear(), calls save() only when the map has changed. save() rewrites
 * the whole map, unless load() turned persistent_ off because the file could not be read, or was
 * damaged and could not be moved aside.
 */
#include "engine/app/Settings.h"

#include "engine/app/WholeFile.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include <unistd.h>  // link, unlink

namespace samerti {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string errnoText(int code) { return std::error_code(code, std::system_category()).message(); }

// The float's shortest decimal form, widened to the double that prints the same way, so the file
// reads "0.1" rather than "0.10000000149011612". Reading it back as double and narrowing to float
// gives the same float again (a double holds more than twice a float's digits).
double shortestDouble(float value) {
    // The shortest form of a float is far below 32 characters ("-1.1754944e-38" takes 14), so
    // to_chars cannot run out of room. It writes no terminator; `end` is what bounds the text for
    // from_chars.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = 0;
    std::from_chars(text, end, wide);
    return wide;
}

// The order must match the alternatives of Settings::Value: index 2 gives "string". decode()
// compares against the same three words, so a word changed only here would make saved files
// unreadable at the next start.
std::string_view kindName(std::size_t variantIndex) {
    static constexpr std::string_view names[] = {"int", "float", "string"};
    return names[variantIndex];
}

// Expects an integer, which decode() has checked. The unsigned test comes first because reading a
// huge value as int64 would wrap it: 18446744073709551615 would turn into -1 and pass. So
// 2147483648 is refused by the first test and -2147483649 by the second.
bool fitsInt(const json& value) {
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    // The parser keeps non-negative integers unsigned.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::uint64_t(high);
    auto n = value.get<std::int64_t>();
    return n >= low && n <= high;
}

// Returns the fault of the first entry that does not fit, or nothing when all are good.
// The same type as Settings' entry table, which is private to it.
using Entries = std::map<std::string, std::variant<int, float, std::string>, std::less<>>;

// Only "kind" and "value" are looked at; other members of an entry are ignored, and the next
// save() drops them. One bad entry rejects the whole document, since the caller gets a fault text
// and no list of what was good.
std::optional<std::string> decode(const json& document, Entries& entries) {
    if (!document.is_object()) return std::string("the top level is not an object of entries");
    for (const auto& [key, entry] : document.items()) {
        const std::string where = "entry \"" + key + "\": ";
        if (!entry.is_object()) return where + "not an object with \"kind\" and \"value\"";
        auto kind = entry.find("kind");
        auto value = entry.find("value");
        if (kind == entry.end() || !kind->is_string()) return where + "no \"kind\" text";
        if (value == entry.end()) return where + "no \"value\"";
        const std::string& k = kind->get_ref<const std::string&>();
        if (k == "int") {
            if (!value->is_number_integer()) return where + "kind int but the value is no integer";
            if (!fitsInt(*value)) return where + "int value out of range";
            entries.insert_or_assign(key, int(value->get<std::int64_t>()));
        } else if (k == "float") {
            // Takes any JSON number, so a hand-written 1 loads as 1.0f. The int branch is
            // stricter: it refuses 1.0, which the parser holds as a floating-point number.
            if (!value->is_number()) return where + "kind float but the value is no number";
            double d = value->get<double>();
            // Above this a double no longer rounds to a finite float.
            if (std::abs(d) >= 0x1.ffffffp127) return where + "float value out of range";
            entries.insert_or_assign(key, float(d));
        } else if (k == "string") {
            if (!value->is_string()) return where + "kind string but the value is no string";
            entries.insert_or_assign(key, value->get<std::string>());
        } else {
            return where + "unknown kind \"" + k + "\" (int, float or string)";
        }
    }
    return std::nullopt;
}

// Renames `file` to the first free "<file>.damaged[.N]". link() refuses an existing name, so an
// earlier kept copy is never replaced, even by a racing writer. Returns the kept name, or errno.
std::variant<fs::path, int> keepAside(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path kept = file;
        kept += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        // The second name is made before the first is removed, so the bytes have a name at every
        // moment. A plain rename would silently replace an earlier copy.
        if (::link(file.c_str(), kept.c_str()) == 0) {
            ::unlink(file.c_str());
            return kept;
        }
        // Only a taken name moves on to the next number: with ".damaged" present, n = 2 tries
        // ".damaged.2". Any other error would repeat for each name, so it ends the search.
        if (errno != EEXIST) return errno;
    }
}

// Constructing the json value does not check the bytes; dump() does, and throws type_error on a
// malformed sequence. Setters ask this before storing because save() dumps the same text without
// catching anything.
bool isUtf8(std::string_view text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

bool Settings::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::optional<SettingKind> Settings::kindOf(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return SettingKind(it->second.index());  // the variant's order is Int, Float, String
}

int Settings::getInt(std::string_view key, int fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    // get_if gives null for another kind, with no conversion between numbers: after setInt("a",
    // 2), getFloat("a", 1.5f) returns 1.5.
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : fallback;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::string(fallback);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const auto& [key, value] : entries_) result.push_back(key);
    return result;
}

void Settings::setInt(std::string_view key, int value) { set(key, value); }

void Settings::setFloat(std::string_view key, float value) {
    // dump() writes a NaN or infinity as null, which decode() refuses as no number. A single such
    // entry would make the whole file count as damaged at the next start.
    if (!std::isfinite(value)) {
        Log::warning("settings: \"" + std::string(key) + "\" not stored: the float is not finite");
        return;
    }
    set(key, value);
}

void Settings::setString(std::string_view key, std::string_view value) {
    if (!isUtf8(value)) {
        Log::warning("settings: \"" + std::string(key) + "\" not stored: the text is not UTF-8");
        return;
    }
    set(key, std::string(value));
}

// The template can stay in this source file because its callers, the three typed setters, are here
// too. T must be exactly int, float or std::string, the alternatives of the variant. The key is
// checked as well as the value, since it becomes JSON text in save().
template <typename T>
void Settings::set(std::string_view key, T value) {
    if (!isUtf8(key)) {
        Log::warning("settings: a key that is not UTF-8 was not stored");
        return;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        const T* held = std::get_if<T>(&it->second);
        // `held` is null when the entry has another kind, so storing int 1 over float 1.0 counts
        // as a change and is written.
        if (held && *held == value) return;
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
    save();
}

void Settings::remove(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    save();
}

void Settings::clear() {
    if (entries_.empty()) return;
    entries_.clear();
    save();
}

void Settings::load() {
    Result<std::optional<std::string>> read = readWholeFile(file_);
    if (!read) {
        persistent_ = false;
        Log::error("settings: cannot read " + file_.string() + " (" + read.error() +
                   "); it is left alone and settings are kept in memory only this run");
        return;
    }
    // A missing file is no fault: persistent_ stays true and the first change creates the file.
    if (!*read) return;
    const std::string& bytes = **read;

    std::optional<std::string> fault;
    if (bytes.empty()) {
        fault = "the file is empty";
    } else {
        try {
            fault = decode(json::parse(bytes), entries_);
        } catch (const json::exception& e) {
            // A parse error, or a number beyond a double ("out_of_range.406"). Drop the
            // library's "[json.exception.parse_error.101] " prefix.
            std::string_view what = e.what();
            auto end = what.find("] ");
            if (end != std::string_view::npos) what.remove_prefix(end + 2);
            fault = "not JSON: " + std::string(what);
        }
    }
    if (!fault) return;

    // decode() stores entries as it goes, so when the third of three is bad the first two are
    // already in the map. Clearing makes the store start empty rather than half loaded.
    entries_.clear();
    auto kept = keepAside(file_);
    if (const fs::path* name = std::get_if<fs::path>(&kept)) {
        Log::error("settings: " + file_.string() + " is damaged (" + *fault + "); kept as " +
                   name->filename().string() + ", starting with empty settings");
    } else {
        // The damaged file still holds its own name here, and a later save() would replace its
        // bytes. Turning persistence off prevents that.
        persistent_ = false;
        Log::error("settings: " + file_.string() + " is damaged (" + *fault +
                   ") and could not be kept aside (" + errnoText(std::get<int>(kept)) +
                   "); it is left alone and settings are kept in memory only this run");
    }
}

void Settings::save() {
    if (!persistent_) return;

    json document = json::object();
    for (const auto& [key, value] : entries_) {
        json entry = {{"kind", kindName(value.index())}};
        std::visit(
            [&entry](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, float>) entry["value"] = shortestDouble(v);
                else entry["value"] = v;
            },
            value);
        document[key] = std::move(entry);
    }
    // dump() throws on text that is not UTF-8. That cannot happen here: keys and strings were
    // either checked by the setters or came from the parser, which accepts only UTF-8.
    const std::string text = document.dump(2) + "\n";

    Result<void> written = replaceWholeFile(file_, text);
    if (written) {
        // Logs only when the outcome changes: three failed writes followed by a good one give one
        // error line and one info line.
        if (writeFailing_) Log::info("settings: " + file_.string() + " written again");
        writeFailing_ = false;
    } else if (!writeFailing_) {
        writeFailing_ = true;
        Log::error("settings: cannot write " + file_.string() + " (" + written.error() +
                   "); changes are kept in memory until a write succeeds");
    }
}

}  // namespace samerti
