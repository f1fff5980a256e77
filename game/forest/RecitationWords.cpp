/*
 * Tests whether a fragment could turn up inside a recognised recitation, so that one that can't is
 * reported with a reason instead of leaving a step impossible to pass. The fragment is cut at its
 * spaces and the pieces are tried against the vocabulary, with looser tests for the two outer
 * pieces because a fragment may begin or end inside a word.
 */
#include "game/forest/RecitationWords.h"

#include <algorithm>
#include <vector>

namespace samerti {

namespace {

bool anyWord(auto&& fits) {
    const auto words = recitationWords();
    return std::any_of(words.begin(), words.end(), fits);
}

}  // namespace

std::string checkFragment(std::string_view fragment) {
    for (char c : fragment)
        if (c >= 'A' && c <= 'Z')
            return "holds a capital letter; results are compared in lower case, so it never "
                   "matches";

    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t space = fragment.find(' ', start);
        parts.push_back(
            fragment.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        // After a trailing space, start equals the length and the next pass adds an empty last
        // part: "mu " gives "mu" and "", which every word satisfies as a beginning.
        start = space + 1;
    }
    if (parts.size() == 1) {
        if (fragment.empty() ||
            anyWord([&](std::string_view w) { return w.find(fragment) != w.npos; }))
            return "";
        std::string problem = "the recogniser writes no word holding \"";
        problem.append(fragment).append("\"");
        return problem;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const bool first = i == 0, last = i + 1 == parts.size();
        // For "a b c", some word must end in a, b must itself be a word, and some word must begin
        // with c.
        const bool fits = anyWord([&](std::string_view w) {
            if (first) return w.ends_with(part);  // the end of a word (empty: after a space)
            if (last) return w.starts_with(part);
            return w == part;
        });
        if (!fits)
            return part.empty()
                       ? "two spaces in a row; the recogniser writes one between words"
                       : "the recogniser cannot write the word \"" + std::string(part) + "\"";
    }
    return "";
}

}  // namespace samerti
