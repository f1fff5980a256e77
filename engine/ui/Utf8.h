#pragma once
// Private to engine/ui: UTF-8 stepping for the typewriter and the visible part of texts: one
// character is one code point. A byte that does not start a well-formed sequence counts as one
// character by itself, so broken text still prints, byte by byte, and never reads past its end.

#include <cstddef>
#include <string_view>

namespace samerti::utf8 {

// Byte length of the character starting at `at` (< text.size()): 1 to 4.
[[nodiscard]] std::size_t characterLength(std::string_view text, std::size_t at);
// Bytes taken by the first `count` characters (all of the text if it has fewer).
[[nodiscard]] std::size_t prefixBytes(std::string_view text, std::size_t count);
// Number of characters in the text.
[[nodiscard]] std::size_t length(std::string_view text);

}  // namespace samerti::utf8
