#pragma once
// The diagnostic log: fixed texts at three levels, written to every attached sink in the order
// they were logged. The headless host attaches stdout (and a file with --log); tests attach a
// capture to read back what was said. Lines carry no clock, so a deterministic run writes the same
// log every time.
//
// Thread-safe: any thread may log. A worker thread can ask for its lines to be held until the
// main thread writes them (flushHeld), so that each line carries the stamp of the frame whose
// work it tells of and the log reads the same on every run (the task pool's workers do this).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace samerti {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] std::string_view logLevelName(LogLevel level);  // "info", "warning", "error"

namespace Log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

using Sink = std::function<void(LogLevel, std::string_view)>;
using SinkId = int;

// Attaches a sink; every line logged from now on reaches it. Returns an id for removeSink.
SinkId addSink(Sink sink);
void removeSink(SinkId id);

// While no sink is attached, lines go to stderr so nothing said is ever lost.

// From now on, lines written on the calling thread are held instead of written (or, with false,
// written again at once).
void holdThisThread(bool hold);
// Writes every held line to the sinks, oldest first (the main thread, at the frame's end).
void flushHeld();

}  // namespace Log

// Collects log lines for as long as it lives (tests read them back).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<Line> lines() const;
    // True if some line at `level` contains `part`.
    [[nodiscard]] bool contains(std::string_view part, LogLevel level) const;
    [[nodiscard]] bool contains(std::string_view part) const;  // at any level
    [[nodiscard]] int count(std::string_view part) const;      // lines containing part
    void clear();

private:
    struct State;
    std::unique_ptr<State> state_;
    Log::SinkId id_;
};

}  // namespace samerti
