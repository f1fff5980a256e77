#include "speech-backend/src/BackendLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <sphinxbase/err.h>

namespace samerti::asr {
namespace {

std::atomic<int> level{0};
std::mutex writeMutex;
std::set<std::string, std::less<>> warnedKeys;

void write(std::string_view kind, std::string_view text) {
    std::lock_guard lock(writeMutex);
    std::fprintf(stderr, "vosk: %.*s: %.*s\n", static_cast<int>(kind.size()), kind.data(),
                 static_cast<int>(text.size()), text.data());
}

// PocketSphinx reports progress at INFO level on every load; only its errors help a user.
void decoderMessage(void*, err_lvl_t severity, const char* format, ...) {
    if (severity != ERR_ERROR && severity != ERR_FATAL) {
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // An utterance that fits no phrase leaves the grammar search short of its end; we reject
    // such utterances, so this is no error of ours.
    if (std::strstr(buffer, "Final result does not match the grammar") != nullptr) {
        return;
    }
    std::string_view text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    write("error", std::string("decoder: ").append(text));
}

}  // namespace

void setLogLevel(int value) { level = value; }
int logLevel() { return level; }

void logError(std::string_view text) { write("error", text); }
void logWarning(std::string_view text) { write("warning", text); }

void logInfo(std::string_view text) {
    if (level >= 0) {
        write("info", text);
    }
}

void logDetail(std::string_view text) {
    if (level > 0) {
        write("detail", text);
    }
}

void warnOnce(std::string_view key, std::string_view text) {
    {
        std::lock_guard lock(writeMutex);
        if (!warnedKeys.emplace(key).second) {
            return;
        }
    }
    logWarning(text);
}

void routeDecoderLog() {
    static std::once_flag once;
    // The decoder also prints its whole configuration straight to the log file; none is set.
    std::call_once(once, [] {
        err_set_logfp(nullptr);
        err_set_callback(decoderMessage, nullptr);
    });
}

}  // namespace samerti::asr
