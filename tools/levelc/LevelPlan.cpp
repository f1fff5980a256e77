/*
 * Turns the text of a level plan into the JSON of a scene. compilePlan splits the text into
 * sections, reads the settings, the legend and the extras, checks the character grid, and only
 * then builds boxes and places the letters. The first error ends the compile and comes back as a
 * failed Result. Letters may write into the extras objects, so these are merged into the scene
 * last, and one map of ids spans both to catch duplicates.
 */
#include "tools/levelc/LevelPlan.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace samerti::levelc {

using nlohmann::json;

namespace {

struct Line {
    int number;  // 1-based, as an editor shows it
    // Kept untrimmed, since leading blanks mark a legend continuation and are cells in a plan row.
    std::string text;
};

std::string at(int line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Removes spaces and tabs only; line breaks stay, so the blank test for the extras looks for them
// itself.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

std::string describe(char c) {
    if (c == '\t') return "a tab";
    // char may be signed; without the cast byte 200 would print as -56.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return "byte " + std::to_string(u);
    return std::string("'") + c + "'";
}

// Material and sizes of the level's own geometry.
struct LevelSettings {
    float cell = 1.0f;        // metres a character of the plan covers, each way
    float height = 3.0f;      // metres from floor to ceiling
    float doorHeight = 2.2f;  // metres; above a door cell a lintel closes the wall
    float floor = 0;          // metres: height of the floor's top; everything placed stands on it
    std::optional<float> edgeHeight;  // metres: the invisible walls of '%'; unset: `height`
    bool ceiling = true;
    std::string wallTexture, floorTexture, ceilingTexture;
    std::string wallColor = "#ffffff", floorColor = "#ffffff", ceilingColor = "#ffffff";
};

// Takes the whole text or nothing: "2.5" gives 2.5, while "2.5m", an empty text, "inf" and "nan"
// give nullopt. from_chars ignores the locale, so the decimal sign is a point everywhere.
std::optional<float> number(const std::string& text) {
    float v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string shortest(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

bool isColor(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Writes over the defaults already in `level`, so a missing key keeps its default and a repeated
// key takes the last value. A comment after a value is not cut off but read as part of it.
Result<void> readLevel(const std::vector<Line>& lines, LevelSettings& level) {
    for (const Line& line : lines) {
        const std::string text = trim(line.text);
        if (text.empty() || text.rfind("//", 0) == 0) continue;
        const size_t eq = text.find('=');
        if (eq == std::string::npos)
            return fail("line " + std::to_string(line.number) + ": expected 'key = value'");
        const std::string key = trim(text.substr(0, eq));
        const std::string value = trim(text.substr(eq + 1));
        const std::string where = "line " + std::to_string(line.number) + ": " + key;
        // Writes `out` only when the value is a number within the limits, both ends included, so a
        // refused value leaves the setting as it was.
        auto range = [&](float& out, float lo, float hi) -> Result<void> {
            std::optional<float> v = number(value);
            if (!v || *v < lo || *v > hi)
                return fail(where + " must be a number in [" + shortest(lo) + ", " + shortest(hi) +
                            "], got '" + value + "'");
            out = *v;
            return ok();
        };
        auto color = [&](std::string& out) -> Result<void> {
            if (!isColor(value))
                return fail(where + " must be a colour #rrggbb, got '" + value + "'");
            out = value;
            return ok();
        };
        Result<void> read = ok();
        if (key == "cell") read = range(level.cell, 0.25f, 10);
        else if (key == "height") read = range(level.height, 0.5f, 20);
        else if (key == "doorHeight") read = range(level.doorHeight, 0.5f, 20);
        else if (key == "floor") read = range(level.floor, -1000, 1000);
        else if (key == "edgeHeight") {
            float h = 0;
            read = range(h, 0.5f, 50);
            level.edgeHeight = h;
        }
        else if (key == "ceiling") {
            if (value != "yes" && value != "no")
                read = fail(where + " must be yes or no, got '" + value + "'");
            level.ceiling = value == "yes";
        } else if (key == "wallTexture") level.wallTexture = value;
        else if (key == "floorTexture") level.floorTexture = value;
        else if (key == "ceilingTexture") level.ceilingTexture = value;
        else if (key == "wallColor") read = color(level.wallColor);
        else if (key == "floorColor") read = color(level.floorColor);
        else if (key == "ceilingColor") read = color(level.ceilingColor);
        else read = fail("line " + std::to_string(line.number) + ": unknown key '" + key + "'");
        if (!read) return read;
    }
    // Checked after all lines so the order of the two keys does not matter. The default counts
    // too: a level that sets only height = 2 fails, since doorHeight is still 2.2.
    if (level.doorHeight > level.height) return fail("[level]: doorHeight is above height");
    return ok();
}

// What one letter of the plan stands for.
struct Entry {
    int line = 0;
    json object;                  // the OBJECT written, without the keys below
    bool door = false;            // "door": true: stands between two walls and turns with them
    std::string place;            // "place": "id": moves that extras object here instead
    float offset[3] = {0, 0, 0};  // "offset": metres from the cell's centre (turned with a door)
    std::string floorTexture, floorColor;  // the floor under the letter, when its own
    bool surfaceOnly = false;              // only floorTexture/floorColor: no object of its own
    // Occurrences met so far in compilePlan; raised before it is used, so the first one is 1.
    int uses = 0;
};

Result<json> parseJson(const std::string& text, const std::string& where) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        return fail(where + ": " + e.what());
    }
}

Result<void> readLegend(const std::vector<Line>& lines, std::map<char, Entry>& legend) {
    // An entry is "X = {JSON}"; lines that start with a space or a tab continue it.
    struct Pending {
        int line;
        char letter;
        std::string text;
    };
    // Lines are joined first and parsed afterwards, so one entry's JSON can span many lines. The
    // line breaks are kept, so the parser's own line numbers count from the entry's first line.
    std::vector<Pending> entries;
    for (const Line& line : lines) {
        const std::string text = trim(line.text);
        if (text.empty() || text.rfind("//", 0) == 0) continue;  // '#' is a letter of the plan
        // text is not empty here, so line.text has a first character. A blank there means
        // continuation, so a letter must stand in the first column.
        if (line.text[0] == ' ' || line.text[0] == '\t') {
            if (entries.empty())
                return fail("line " + std::to_string(line.number) +
                            ": continuation line without an entry");
            entries.back().text += "\n" + line.text;
            continue;
        }
        const std::string rest = trim(std::string_view(line.text).substr(1));
        if (rest.empty() || rest[0] != '=')
            return fail("line " + std::to_string(line.number) +
                        ": expected 'X = {JSON}' (one letter, '=')");
        // With B = {} the letter is B, rest is "= {}" and the stored JSON text is " {}".
        entries.push_back({line.number, line.text[0], rest.substr(1)});
    }
    for (Pending& p : entries) {
        const std::string where = "line " + std::to_string(p.line);
        if (p.letter == '#' || p.letter == '.' || p.letter == ' ' || p.letter == '%')
            return fail(where + ": " + describe(p.letter) +
                        " is the plan's own (wall, floor, nothing, edge)");
        // A cell of the plan is one byte, so a letter must be a single printable ASCII character.
        if (static_cast<unsigned char>(p.letter) < 33 || static_cast<unsigned char>(p.letter) > 126)
            return fail(where + ": " + describe(p.letter) + " cannot be a letter of the plan");
        if (legend.contains(p.letter))
            return fail(where + ": " + describe(p.letter) + " is already in the legend (line " +
                        std::to_string(legend[p.letter].line) + ")");
        Result<json> parsed = parseJson(p.text, where);
        if (!parsed) return parsed.failure();
        json& o = *parsed;
        if (!o.is_object()) return fail(where + ": the entry must be a JSON object");
        Entry e;
        e.line = p.line;
        if (o.contains("door")) {
            if (!o["door"].is_boolean()) return fail(where + ": door must be true or false");
            e.door = o["door"].get<bool>();
            o.erase("door");
        }
        // Tells {} from an entry emptied by the loop below: {} still makes a named object, while
        // {"floorColor": "#808080"} only colours the floor.
        const bool hadKeys = !o.empty();
        for (auto [key, out] : {std::pair{"floorTexture", &e.floorTexture},
                                std::pair{"floorColor", &e.floorColor}}) {
            if (!o.contains(key)) continue;
            if (!o[key].is_string()) return fail(where + ": " + key + " must be a string");
            *out = o[key].get<std::string>();
            o.erase(key);
        }
        if (!e.floorColor.empty() && !isColor(e.floorColor))
            return fail(where + ": floorColor must be a colour #rrggbb, got '" + e.floorColor +
                        "'");
        // Must run before offset is erased, or an entry holding only an offset would look empty
        // and lose its object.
        e.surfaceOnly = hadKeys && o.empty() && !e.door;
        if (o.contains("place")) {
            if (!o["place"].is_string())
                return fail(where + ": place must be the id of an extras object");
            e.place = o["place"].get<std::string>();
            o.erase("place");
            for (const auto& [key, value] : o.items())
                if (key != "offset" && key != "rotation")
                    return fail(where + ": a place entry sets only offset, rotation and its floor, not " +
                                key);
        }
        if (o.contains("offset")) {
            const json& off = o["offset"];
            if (!off.is_array() || off.size() != 3 || !off[0].is_number() || !off[1].is_number() ||
                !off[2].is_number())
                return fail(where + ": offset must be [x, y, z] in metres");
            for (int i = 0; i < 3; ++i) e.offset[i] = off[i].get<float>();
            o.erase("offset");
        }
        if (o.contains("position")) return fail(where + ": the plan sets the position; use offset");
        // The rotation is only checked here and stays in the object; compilePlan reads it from
        // there and adds a door's turn to the middle number.
        if (o.contains("rotation")) {
            const json& r = o["rotation"];
            if (!r.is_array() || r.size() != 3 || !r[0].is_number() || !r[1].is_number() ||
                !r[2].is_number())
                return fail(where + ": rotation must be [x, y, z] in degrees");
        }
        e.object = std::move(o);
        legend[p.letter] = std::move(e);
    }
    return ok();
}

// "${n}" in a string becomes the occurrence number of the letter (1 in reading order); a whole
// string "$K+n" becomes the integer K + n, so each bed or door gets an id and a save number.
void numbered(json& value, int n) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.size() > 3 && s[0] == '$' && s.ends_with("+n")) {
            int base = 0;
            // The digits lie between the '$' and the "+n". With "$100+n" and n = 2 the range is
            // "100" and the value becomes the number 102; "$1x+n" leaves p short of the end and
            // stays a string.
            auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size() - 2, base);
            if (ec == std::errc() && p == s.data() + s.size() - 2) {
                value = base + n;
                return;
            }
        }
        for (size_t i; (i = s.find("${n}")) != std::string::npos;)
            s.replace(i, 4, std::to_string(n));
        value = s;
    } else if (value.is_array() || value.is_object()) {
        for (auto& child : value) numbered(child, n);
    }
}

// Rounds to four decimals in double, so a float such as 0.1f is written as 0.1 and not
// 0.10000000149, and the tiny remainders of a turned offset vanish.
json vec3(float x, float y, float z) {
    auto round = [](float v) { return std::round(v * 10000.0) / 10000.0; };
    return json::array({round(x), round(y), round(z)});
}

struct Rect {
    int c0, c1, r0, r1;  // cells [c0, c1) x [r0, r1)
};

// Covers the cells `pick` accepts with rectangles, runs of a row grown over the rows below that
// have the same run: few boxes for long walls and wide floors.
std::vector<Rect> rectangles(const std::vector<std::string>& rows, auto pick) {
    std::vector<Rect> done, open;
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    // One turn past the last row finds no runs there, which moves whatever is still open to done.
    for (int r = 0; r <= static_cast<int>(rows.size()); ++r) {
        std::vector<std::pair<int, int>> runs;
        if (r < static_cast<int>(rows.size()))
            for (int c = 0; c < width;) {
                if (!pick(rows[r][c])) {
                    ++c;
                    continue;
                }
                int e = c;
                while (e < width && pick(rows[r][e])) ++e;
                runs.emplace_back(c, e);
                c = e;
            }
        std::vector<Rect> next;
        for (Rect& o : open) {
            // A rectangle grows only on a run with exactly its columns. For the rows "##.", "##."
            // and "###", the '#' cells give [0,2) x [0,2) and, as the third run is wider, a new
            // [0,3) x [2,3).
            auto same = std::find(runs.begin(), runs.end(), std::make_pair(o.c0, o.c1));
            if (same != runs.end()) {
                o.r1 = r + 1;
                next.push_back(o);
                runs.erase(same);
            } else {
                done.push_back(o);
            }
        }
        // Runs still in the list matched nothing above, so each starts a rectangle one row high.
        for (auto [c0, c1] : runs) next.push_back({c0, c1, r, r + 1});
        open = std::move(next);
    }
    // Rectangles finish in an order set by where they end; sorting by top row, then left column
    // makes the numbered names follow reading order.
    std::sort(done.begin(), done.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.r0, a.c0) < std::tie(b.r0, b.c0);
    });
    return done;
}

// The size goes into scale while the collider's own size stays 1; x, y and z are the box's centre,
// as the callers work it out. Without a texture, u and v are dropped.
json box(const std::string& name, float x, float y, float z, float sx, float sy, float sz,
         const std::string& color, const std::string& texture, float u, float v) {
    json renderer = {{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", color}};
    if (!texture.empty()) {
        renderer["texture"] = texture;
        renderer["textureScale"] = json::array({u, v});
    }
    return {{"name", name},
            {"position", vec3(x, y, z)},
            {"scale", vec3(sx, sy, sz)},
            {"components",
             json::array({{{"type", "BoxCollider"}, {"size", json::array({1, 1, 1})}}, renderer})}};
}

// Records the string ids of an object and its children, at any depth. `where` is stored with each,
// so a clash can name both the new place and the first one.
Result<void> collectIds(const json& object, std::map<std::string, std::string>& ids,
                        const std::string& where) {
    if (!object.is_object()) return ok();
    if (auto id = object.find("id"); id != object.end() && id->is_string()) {
        const std::string name = id->get<std::string>();
        if (auto [it, fresh] = ids.emplace(name, where); !fresh)
            return fail(where + ": id '" + name + "' is already used by " + it->second);
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const json& child : *children)
            if (Result<void> r = collectIds(child, ids, where); !r) return r;
    return ok();
}

// The column (1-based) of the first byte that breaks UTF-8 in `line`, or 0 when it is all UTF-8.
// Scene files are JSON, which is UTF-8 only.
size_t badUtf8Column(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                                   : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        // Also catches a character cut off by the line's end: for 'a' followed by 0xc3 alone, i is
        // 1, 1 + 2 exceeds 2, and the answer is column 2.
        if (length == 0 || i + length > line.size()) return i + 1;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return i + 1;
        const auto d = length > 1 ? static_cast<unsigned char>(line[i + 1]) : 0;
        if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) || (c == 0xf0 && d < 0x90) ||
            (c == 0xf4 && d >= 0x90))
            return i + 1;  // a longer spelling than needed, a surrogate, or beyond U+10FFFF
        i += length;
    }
    return 0;
}

}  // namespace

Result<json> compilePlan(std::string_view text) {
    // Sections.
    std::map<std::string, std::vector<Line>> sections;
    std::map<std::string, int> sectionLine;
    std::string current;
    int number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Drops the carriage return of Windows line ends, which would otherwise count as a cell in
        // each plan row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        if (const size_t column = badUtf8Column(line))
            return fail("line " + std::to_string(number) + ", column " + std::to_string(column) +
                        ": not UTF-8 text (save the plan as UTF-8)");
        start = end + 1;
        // A final newline leaves an empty piece after it, which is not a line of the plan.
        if (end == text.size() && line.empty()) break;
        const std::string t = trim(line);
        // Nothing is a heading once [extras] has begun, because a JSON line such as [1, 2, 3]
        // would look like one. So [extras] has to be the last section.
        if (current != "extras" && t.size() > 2 && t.front() == '[' && t.back() == ']') {
            current = t.substr(1, t.size() - 2);
            if (current != "level" && current != "legend" && current != "plan" &&
                current != "extras")
                return fail("line " + std::to_string(number) + ": unknown section [" + current +
                            "] (level, legend, plan, extras)");
            if (sectionLine.contains(current))
                return fail("line " + std::to_string(number) + ": a second [" + current +
                            "] section");
            sectionLine[current] = number;
            // Creates the empty entry, so a heading without lines counts as present and an empty
            // [plan] gets its own message below.
            sections[current];
            continue;
        }
        if (current.empty()) {
            if (t.empty() || t.rfind("//", 0) == 0) continue;
            return fail("line " + std::to_string(number) +
                        ": text before the first section ([level], [legend], "
                        "[plan], [extras])");
        }
        sections[current].push_back({number, line});
    }
    if (!sections.contains("plan")) return fail("the plan has no [plan] section");

    LevelSettings level;
    // A missing [level] or [legend] yields an empty list here, which means default settings or no
    // letters.
    if (Result<void> r = readLevel(sections["level"], level); !r) return r.failure();
    std::map<char, Entry> legend;
    if (Result<void> r = readLegend(sections["legend"], legend); !r) return r.failure();

    json extras = json::object();
    if (sections.contains("extras")) {
        std::string body;
        // The text goes to the parser unfiltered, so "//" lines, skipped in [level] and [legend],
        // are a JSON error here.
        for (const Line& l : sections["extras"]) body += l.text + "\n";
        if (!trim(body).empty() && body.find_first_not_of(" \t\r\n") != std::string::npos) {
            Result<json> parsed =
                parseJson(body, "[extras] (line " + std::to_string(sectionLine["extras"]) + ")");
            if (!parsed) return parsed.failure();
            extras = std::move(*parsed);
            if (!extras.is_object())
                return fail("[extras]: must be a JSON object, as a scene file is");
            if (extras.contains("objects") && !extras["objects"].is_array())
                return fail("[extras]: objects must be a list");
        }
    }

    // The rows: every row as wide as the first, trailing empty lines dropped.
    std::vector<Line> planLines = sections["plan"];
    while (!planLines.empty() && trim(planLines.back().text).empty()) planLines.pop_back();
    if (planLines.empty())
        return fail("line " + std::to_string(sectionLine["plan"]) + ": the [plan] is empty");
    std::vector<std::string> rows;
    const size_t width = planLines[0].text.size();
    for (const Line& l : planLines) {
        // Spaces are cells too, so a row whose trailing spaces were stripped is refused. Equal
        // widths let rectangles and cellAt index every row alike.
        if (l.text.size() != width)
            return fail("line " + std::to_string(l.number) + ": the row is " +
                        std::to_string(l.text.size()) + " characters wide, the plan's first row " +
                        std::to_string(width) + " (pad it with spaces)");
        rows.push_back(l.text);
    }
    const int H = static_cast<int>(rows.size());
    const int W = static_cast<int>(width);
    // Outside the grid reads as a space, so the checks below need no border cases and a floor cell
    // on the plan's rim counts as open to nothing.
    auto cellAt = [&](int r, int c) {
        return (r < 0 || c < 0 || r >= H || c >= W) ? ' ' : rows[r][c];
    };
    auto line = [&](int r) { return planLines[r].number; };

    bool anyFloor = false;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const char ch = rows[r][c];
            if (ch == '#' || ch == '%' || ch == ' ') continue;
            if (ch != '.' && !legend.contains(ch))
                return fail(at(line(r), c + 1) + ": unknown letter " + describe(ch) +
                            " (not in the legend)");
            anyFloor = true;
            // Only the four straight neighbours count; a space diagonally next to a floor cell is
            // allowed. Both '#' and '%' close a side.
            for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                if (cellAt(r + dr, c + dc) == ' ')
                    return fail(at(line(r), c + 1) + ": " + describe(ch) +
                                " is open to nothing beside it; close the floor with a wall");
        }
    if (!anyFloor) return fail("the plan has nothing to stand on: no floor, no letter");

    const float cell = level.cell;
    auto cx = [&](float c) { return c * cell; };
    // The first row lies farthest along z and the plan's lower edge at z = 0. With H = 4 and cell
    // = 2, the centre of row 0 is at (4 - 0.5) * 2 = 7 and that of row 3 at 1.
    auto cz = [&](float r) { return (static_cast<float>(H) - r) * cell; };

    const float y0 = level.floor;
    json objects = json::array();
    std::map<std::string, std::string> ids;

    // Floors: one set of rectangles per material, the level's and each letter's own.
    struct Material {
        std::string texture, color;
        // Gives std::set its order and the comparison used to pick cells; sorting by texture, then
        // colour, keeps the output the same for the same plan.
        auto operator<=>(const Material&) const = default;
    };
    auto materialOf = [&](char ch) {
        Material m{level.floorTexture, level.floorColor};
        // Texture and colour fall back to the level's one by one, so a letter may change only its
        // colour.
        if (auto found = legend.find(ch); found != legend.end()) {
            if (!found->second.floorTexture.empty()) m.texture = found->second.floorTexture;
            if (!found->second.floorColor.empty()) m.color = found->second.floorColor;
        }
        return m;
    };
    std::set<Material> materials;
    for (const std::string& row : rows)
        for (char ch : row)
            if (ch != ' ') materials.insert(materialOf(ch));
    int n = 0;
    for (const Material& m : materials)
        for (const Rect& f :
             rectangles(rows, [&](char ch) { return ch != ' ' && materialOf(ch) == m; })) {
            // For columns [1, 5) with cell = 2 the width is 8 and the centre cx(3) = 6. The slab
            // is 0.2 thick and centred 0.1 below y0, so its top is level with y0. Walls and edge
            // cells get a floor as well.
            const float w = (f.c1 - f.c0) * cell, d = (f.r1 - f.r0) * cell;
            objects.push_back(box("Lantai" + std::to_string(++n), cx((f.c0 + f.c1) / 2.0f),
                                  y0 - 0.1f, cz((f.r0 + f.r1) / 2.0f), w, 0.2f, d, m.color,
                                  m.texture, w, d));
        }
    n = 0;
    if (level.ceiling)
        for (const Rect& f : rectangles(rows, [](char ch) { return ch != ' '; })) {
            const float w = (f.c1 - f.c0) * cell, d = (f.r1 - f.r0) * cell;
            objects.push_back(box("Plafon" + std::to_string(++n), cx((f.c0 + f.c1) / 2.0f),
                                  y0 + level.height + 0.1f, cz((f.r0 + f.r1) / 2.0f), w, 0.2f, d,
                                  level.ceilingColor, level.ceilingTexture, w, d));
        }
    n = 0;
    for (const Rect& f : rectangles(rows, [](char ch) { return ch == '#'; })) {
        const float w = (f.c1 - f.c0) * cell, d = (f.r1 - f.r0) * cell;
        // Centred at half the height, so the wall runs from y0 up to the ceiling's underside. The
        // longer side sets the texture's horizontal scale whichever way the wall runs.
        objects.push_back(box("Dinding" + std::to_string(++n), cx((f.c0 + f.c1) / 2.0f),
                              y0 + level.height / 2, cz((f.r0 + f.r1) / 2.0f), w, level.height, d,
                              level.wallColor, level.wallTexture, std::max(w, d), level.height));
    }
    // The edge of an outdoor level: walls nobody sees, only felt.
    n = 0;
    const float edge = level.edgeHeight.value_or(level.height);
    for (const Rect& f : rectangles(rows, [](char ch) { return ch == '%'; })) {
        const float w = (f.c1 - f.c0) * cell, d = (f.r1 - f.r0) * cell;
        objects.push_back({{"name", "Tepi" + std::to_string(++n)},
                           {"position", vec3(cx((f.c0 + f.c1) / 2.0f), y0 + edge / 2,
                                             cz((f.r0 + f.r1) / 2.0f))},
                           {"scale", vec3(w, edge, d)},
                           {"components", json::array({{{"type", "BoxCollider"},
                                                        {"size", json::array({1, 1, 1})}}})}});
    }

    // The letters, in reading order.
    std::map<std::string, json*> extrasById;
    std::set<std::string> placed;
    // The pointers lead into extras itself, so a letter moves the real object; the list must not
    // grow or shrink while they are in use. Only top-level objects can be placed, not their
    // children.
    if (extras.contains("objects"))
        for (json& o : extras["objects"])
            if (o.is_object() && o.contains("id") && o["id"].is_string())
                extrasById[o["id"].get<std::string>()] = &o;
    int lintels = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const char ch = rows[r][c];
            auto found = legend.find(ch);
            if (found == legend.end()) continue;
            Entry& e = found->second;
            const std::string where = at(line(r), c + 1);
            float yaw = 0;
            if (e.door) {
                // Only '#' holds a door; an edge '%' beside it does not. In "#D#" the door D is
                // across and keeps yaw 0; with walls above and below it is turned by 90.
                const bool across = cellAt(r, c - 1) == '#' && cellAt(r, c + 1) == '#';
                const bool along = cellAt(r - 1, c) == '#' && cellAt(r + 1, c) == '#';
                if (!across && !along)
                    return fail(where + ": door " + describe(ch) +
                                " needs a wall on both sides (left and right, or above and below)");
                yaw = across ? 0 : 90;
                // A door leads somewhere: floor (or a letter) on both of its open sides.
                auto open = [&](int rr, int cc) {
                    return cellAt(rr, cc) != '#' && cellAt(rr, cc) != '%' && cellAt(rr, cc) != ' ';
                };
                // The two sides without the holding walls must be passable. A door walled in on
                // all four sides fails here, since across wins and the cells above and below are
                // '#'.
                if (across ? !(open(r - 1, c) && open(r + 1, c))
                           : !(open(r, c - 1) && open(r, c + 1)))
                    return fail(where + ": door " + describe(ch) +
                                " opens onto a wall; it needs floor on both sides");
                // With height 3 and doorHeight 2.2 the lintel is 0.8 high and centred 2.6 above
                // the floor. Equal heights leave no gap, and the small limit keeps rounding from
                // making a paper-thin box.
                const float lintel = level.height - level.doorHeight;
                if (lintel > 0.001f)
                    objects.push_back(box("Ambang" + std::to_string(++lintels), cx(c + 0.5f),
                                          y0 + level.doorHeight + lintel / 2, cz(r + 0.5f), cell, lintel,
                                          cell, level.wallColor, level.wallTexture, cell, lintel));
            }
            // Turns the offset about the vertical axis with the door, so [0.5, 0, 0] at yaw 90
            // becomes [0, 0, -0.5]. At yaw 0 it stays as written.
            const float rad = yaw * 3.14159265f / 180.0f;
            const float ox = e.offset[0] * std::cos(rad) + e.offset[2] * std::sin(rad);
            const float oz = -e.offset[0] * std::sin(rad) + e.offset[2] * std::cos(rad);
            json position = vec3(cx(c + 0.5f) + ox, y0 + e.offset[1], cz(r + 0.5f) + oz);
            // A door's turn is added to the entry's own: [0, 180, 0] on a door turned by 90 gives
            // [0, 270, 0].
            json rotation = e.object.value("rotation", json::array({0, 0, 0}));
            rotation[1] = rotation[1].get<float>() + yaw;
            ++e.uses;
            if (!e.place.empty()) {
                auto target = extrasById.find(e.place);
                if (target == extrasById.end())
                    return fail(where + ": " + describe(ch) + " places '" + e.place +
                                "', which no object of the [extras] has as its id");
                // Covers both a repeated letter and two letters that name the same object, as one
                // object can stand in one spot only.
                if (!placed.insert(e.place).second)
                    return fail(where + ": " + describe(ch) + " places '" + e.place +
                                "' a second time");
                (*target->second)["position"] = position;
                if (e.object.contains("rotation") || e.door)
                    (*target->second)["rotation"] = rotation;
                continue;
            }
            if (e.surfaceOnly) continue;
            // A copy, because numbered replaces the "${n}" that the next occurrence still needs.
            json object = e.object;
            numbered(object, e.uses);
            if (!object.contains("name") && !object.contains("template"))
                object["name"] = std::string(1, ch) + std::to_string(e.uses);
            object["position"] = position;
            if (e.object.contains("rotation") || e.door) object["rotation"] = rotation;
            // Runs after the numbering, so "bed${n}" gives a new id at each occurrence, while a
            // fixed id on a repeated letter is refused.
            if (Result<void> r2 = collectIds(object, ids, where); !r2) return r2.failure();
            objects.push_back(std::move(object));
        }

    json scene = json::object();
    for (auto& [key, value] : extras.items())
        if (key != "objects") scene[key] = value;
    if (extras.contains("objects"))
        for (const json& o : extras["objects"]) {
            // By now the letters have written their positions into the extras. Two extras with one
            // id also fail here; extrasById had simply kept the later one.
            if (Result<void> r = collectIds(o, ids, "[extras]"); !r) return r.failure();
            objects.push_back(o);
        }
    scene["objects"] = std::move(objects);
    return scene;
}

}  // namespace samerti::levelc
