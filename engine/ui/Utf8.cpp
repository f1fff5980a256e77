/*
 * Steps through UTF-8 by code point; prefixBytes and length both advance by characterLength, which
 * returns at least 1, so their loops end even on broken text.
 */
#include "engine/ui/Utf8.h"

namespace samerti::utf8 {

std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    // Must precede the loop: it keeps text[at + i] in bounds when a sequence is cut off at the
    // end.
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

// For "aé", a count of 2 steps 1 and then 2 bytes and returns 3.
std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) at += characterLength(text, at);
    return at;
}

std::size_t length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) ++n;
    return n;
}

}  // namespace samerti::utf8
