/*
 * Turns OBJ text into lists of positions, texture coordinates and normals, plus triangles that
 * index them. parseObj walks the text line by line, cuts each line into words, appends attributes
 * and hands every face corner to parseCorner. Indices are resolved against the lists as filled so
 * far, so an attribute has to come before the face that names it. The first error ends the parse
 * and no partial mesh is returned. readObjFile only loads the bytes and passes them on.
 */
#include "engine/mesh/ObjFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace samerti {
namespace {

// The words are views into `line`, so they last only as long as the text behind it. A '\r' counts
// as a blank, which lets files with CRLF line ends parse like any other. No word is ever empty:
// trailing blanks leave end == at and nothing is pushed.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word has to be consumed, so "1.5x" is refused rather than read as 1.5.
bool parseFloat(std::string_view s, float& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// An OBJ index: a whole number other than zero.
bool parseIndex(std::string_view s, long& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out != 0;
}

// An OBJ index (1-based, or negative from the end) into a list of `count`; kNone if out of range.
std::uint32_t resolveIndex(long index, size_t count) {
    // With 4 entries, 1 becomes 0 and -1 becomes 3, while 5 and -5 give 4 and -1, which the range
    // check turns into kNone.
    const long i = index > 0 ? index - 1 : long(count) + index;
    return i >= 0 && i < long(count) ? std::uint32_t(i) : ObjCorner::kNone;
}

// Reads one corner of a face ("p", "p/t", "p//n", "p/t/n").
Result<ObjCorner> parseCorner(std::string_view word, const ObjFile& file, ObjContent content) {
    const std::string quoted(word);
    std::string_view pieces[3];
    size_t count = 0;
    // Each pass takes the text up to the next '/'. "5//7" gives "5", "" and "7"; a third slash
    // fails before a fourth piece could be stored past the array.
    for (std::string_view rest = word;;) {
        const size_t slash = rest.find('/');
        pieces[count++] = rest.substr(0, slash);
        if (slash == std::string_view::npos || content == ObjContent::Positions) break;
        if (count == 3) return fail("bad corner: " + quoted);
        rest = rest.substr(slash + 1);
    }
    // Zero marks an attribute the corner leaves out. It cannot clash with a real index, because
    // parseIndex refuses 0; only the position piece must not be empty.
    long index[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i)
        if ((i == 0 || !pieces[i].empty()) && !parseIndex(pieces[i], index[i]))
            return fail("bad corner: " + quoted);
    ObjCorner corner;
    corner.position = resolveIndex(index[0], file.positions.size());
    if (corner.position == ObjCorner::kNone)
        return fail("corner refers to a missing vertex: " + quoted);
    if (index[1] != 0) {
        corner.uv = resolveIndex(index[1], file.uvs.size());
        if (corner.uv == ObjCorner::kNone)
            return fail("corner refers to a missing texture coordinate: " + quoted);
    }
    if (index[2] != 0) {
        corner.normal = resolveIndex(index[2], file.normals.size());
        if (corner.normal == ObjCorner::kNone)
            return fail("corner refers to a missing normal: " + quoted);
    }
    return corner;
}

}  // namespace

Result<ObjFile> parseObj(std::string_view text, ObjContent content) {
    ObjFile file;
    int lineNumber = 0;
    // Hides samerti::fail inside this function so that every message gets the current line number,
    // which is read through the reference when the lambda is called.
    auto fail = [&](const std::string& why) {
        return samerti::fail("line " + std::to_string(lineNumber) + ": " + why);
    };
    const bool everything = content == ObjContent::Everything;
    std::vector<ObjCorner> corners;
    std::uint32_t face = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> words = splitWords(text.substr(at, end - at));
        // Steps past the newline. For a last line without one this lands beyond text.size() and
        // ends the loop.
        at = end + 1;
        ++lineNumber;
        if (words.empty() || words[0][0] == '#') continue;
        const std::string_view kind = words[0];
        if (kind == "v" || (everything && (kind == "vt" || kind == "vn"))) {
            const size_t need = kind == "vt" ? 2 : 3;
            // Only too few numbers are an error; further words, such as a fourth number on a "v"
            // line, are ignored.
            if (words.size() < need + 1)
                return fail(kind == "v"    ? "a vertex needs three numbers"
                            : kind == "vn" ? "a normal needs three numbers"
                                           : "a texture coordinate needs two numbers");
            float f[3] = {0, 0, 0};
            for (size_t i = 0; i < need; ++i)
                if (!parseFloat(words[i + 1], f[i]))
                    return fail("not a number: " + std::string(words[i + 1]));
            // Negating X is the mirroring into the engine's frame. Normals need it as well as
            // positions, while texture coordinates are stored as read.
            if (kind == "v") file.positions.push_back({-f[0], f[1], f[2]});
            else if (kind == "vn") file.normals.push_back(normalized(Vec3{-f[0], f[1], f[2]}));
            else file.uvs.push_back({f[0], f[1]});
        } else if (kind == "f") {
            if (words.size() < 4) return fail("a face needs at least three corners");
            corners.clear();
            for (size_t i = 1; i < words.size(); ++i) {
                Result<ObjCorner> corner = parseCorner(words[i], file, content);
                if (!corner) return fail(corner.error());
                corners.push_back(*corner);
            }
            // Mirroring reversed the turn of every polygon; fanning the other way keeps it.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                file.triangles.push_back({{corners[0], corners[i + 1], corners[i]}, face});
            // All the triangles of one polygon share this number: five corners give three
            // triangles with the same face.
            ++face;
        }
    }
    // Calls the outer fail, since this error belongs to the text as a whole and not to one line.
    if (file.triangles.empty()) return samerti::fail("no faces");
    return file;
}

Result<ObjFile> readObjFile(const std::filesystem::path& file, ObjContent content) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until parseObj returns, and the ObjFile holds no views into it.
    return parseObj(text.str(), content);
}

}  // namespace samerti
