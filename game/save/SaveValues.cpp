/*
 * Converts int, bool and float values to text and back without touching the locale. The format
 * functions cannot fail. The parse functions trim first, then return nullopt unless the whole
 * remaining text is one value in range. formatFloat depends on parseFloat: it reads its own short
 * text back to decide whether seven digits are enough, so a change to one must keep the other in
 * step.
 */
#include "game/save/SaveValues.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace samerti::savevalues {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text; blank input
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The general form with `digits` significant digits: fixed notation while the decimal exponent
// lies in (-5, digits), otherwise d.dddE+XX; trailing zeros and a bare point are dropped.
std::string general(float value, int digits) {
    char buffer[64];
    // One digit stands before the point in scientific form, so a precision of digits - 1 yields
    // exactly `digits` significant ones. The layout is then rebuilt by hand from mantissa and
    // exponent.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                         std::chars_format::scientific, digits - 1);
    const std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = sci.front() == '-';
    const auto ePos = sci.find('e');
    std::string mantissa;  // the significant digits alone, without the point
    for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
        if (c != '.') mantissa += c;
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so the plus of "e+07" is stepped over.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(),
                    exponent);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    std::string out = negative ? "-" : "";
    // With 7 digits, 0.0001 has exponent -4 and becomes "0." + "000" + "1", while 0.00001 has
    // exponent -5 and falls through to "1E-05".
    if (exponent > -5 && exponent < digits) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += mantissa;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            // 1200 has mantissa "12" and exponent 3, so whole is 4 and two zeros are put back. 1.5
            // has "15" and whole 1, so the point goes after the first digit.
            if (mantissa.size() <= whole) {
                out += mantissa;
                out.append(whole - mantissa.size(), '0');
            } else {
                out += mantissa.substr(0, whole);
                out += '.';
                out += mantissa.substr(whole);
            }
        }
        return out;
    }
    out += mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
        out += '.';
        out += mantissa.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    // The exponent has at least two digits, as in "1E+07".
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace

std::string formatInt(int value) { return std::to_string(value); }

std::string formatBool(bool value) { return value ? "true" : "false"; }

std::string formatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
    std::string shortForm = general(value, 7);
    // 16777216 shortens to "1.677722E+07", which reads back as 16777220, so it is written with
    // nine digits as "16777216". Nine significant digits identify every float. A failed parse
    // compares unequal and also leads to nine.
    if (parseFloat(shortForm) == value) return shortForm;
    return general(value, 9);
}

std::optional<int> parseInt(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A leftover such as the "x" in "12x" leaves end short of the text's end, and a number too
    // large for int sets ec; both are refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    text = trimmed(text);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

std::optional<float> parseFloat(std::string_view text) {
    text = trimmed(text);
    if (text == "INF") return HUGE_VALF;
    if (text == "-INF") return -HUGE_VALF;
    if (text == "NaN") return std::nanf("");
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // Only digits, one point and an exponent: from_chars alone would also take "inf" and "nan".
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    // from_chars refuses a leading plus. The text cannot be empty here, since `digits` was found
    // non-empty.
    if (text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace samerti::savevalues
