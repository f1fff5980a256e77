#pragma once
// How the save file writes and reads its values: culture-free text, the same on every device
// whatever its language and number settings.
//
//   int    decimal, "-" when negative                              "-12"
//   bool   "true" / "false" (reading also takes "1" / "0")        "true"
//   float  single precision: 7 significant digits when they read back to the same value,
//          9 otherwise; exponent form from 1E-05 down and from 1E+07 (7 digits) or 1E+09 (9 digits)
//          on; "-0", "INF", "-INF", "NaN"                          "1.5", "1E-05", "0.100000001"
//
// Reading trims spaces, tabs and line ends around the text and refuses anything else that is
// not the whole value (no locale, no hex, no "inf").

#include <optional>
#include <string>
#include <string_view>

namespace samerti::savevalues {

[[nodiscard]] std::string formatInt(int value);
[[nodiscard]] std::string formatBool(bool value);
[[nodiscard]] std::string formatFloat(float value);

[[nodiscard]] std::optional<int> parseInt(std::string_view text);
[[nodiscard]] std::optional<bool> parseBool(std::string_view text);
[[nodiscard]] std::optional<float> parseFloat(std::string_view text);

}  // namespace samerti::savevalues
