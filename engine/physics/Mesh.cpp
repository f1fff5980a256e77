#include "engine/physics/Mesh.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace samerti {

std::string TriangleMesh::check() const {
    if (indices.size() % 3 != 0) return "the index count is not a multiple of three";
    for (std::uint32_t i : indices)
        if (i >= vertices.size())
            return "index " + std::to_string(i) + " is past the last of " +
                   std::to_string(vertices.size()) + " vertices";
    return {};
}

namespace {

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

bool parseFloat(std::string_view s, float& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseInt(std::string_view s, long& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<TriangleMesh> parseObjTriangles(std::string_view text, std::string& error) {
    TriangleMesh mesh;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    std::vector<std::uint32_t> corners;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> words = splitWords(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "v") {
            if (words.size() < 4) return fail("a vertex needs three numbers");
            float f[3];
            for (int i = 0; i < 3; ++i)
                if (!parseFloat(words[size_t(i) + 1], f[i]))
                    return fail("not a number: " + std::string(words[size_t(i) + 1]));
            mesh.vertices.push_back({-f[0], f[1], f[2]});
        } else if (words[0] == "f") {
            if (words.size() < 4) return fail("a face needs at least three corners");
            corners.clear();
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string_view position = words[i].substr(0, words[i].find('/'));
                long index = 0;
                if (!parseInt(position, index) || index == 0)
                    return fail("bad corner: " + std::string(words[i]));
                const long resolved = index > 0 ? index - 1 : long(mesh.vertices.size()) + index;
                if (resolved < 0 || resolved >= long(mesh.vertices.size()))
                    return fail("corner refers to a missing vertex: " + std::string(words[i]));
                corners.push_back(std::uint32_t(resolved));
            }
            // Mirroring reversed the turn of every polygon; fanning the other way keeps it.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i + 1], corners[i]});
        }
    }
    if (mesh.indices.empty()) {
        error = "no faces";
        return std::nullopt;
    }
    return mesh;
}

std::shared_ptr<const TriangleMesh> loadObjTriangles(const std::filesystem::path& file,
                                                     std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<TriangleMesh> mesh = parseObjTriangles(text.str(), error);
    if (!mesh) return nullptr;
    return std::make_shared<const TriangleMesh>(std::move(*mesh));
}

}  // namespace samerti
