#pragma once
// Diagnostics of the recogniser library. The library is loaded into the game at run time and
// keeps no link to the game's log, so it writes its own lines to stderr, prefixed "vosk: ".
// Thread-safe.

#include <string_view>

namespace samerti::asr {

// Below 0: warnings and errors only; 0: also information; above 0: also utterance details.
void setLogLevel(int level);
[[nodiscard]] int logLevel();

void logError(std::string_view text);
void logWarning(std::string_view text);
void logInfo(std::string_view text);
void logDetail(std::string_view text);
// Logs `text` as a warning the first time `key` is seen in this process, and never again.
void warnOnce(std::string_view key, std::string_view text);

// Sends PocketSphinx's own errors through logError and drops its progress chatter.
void routeDecoderLog();

}  // namespace samerti::asr
