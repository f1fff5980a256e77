/*
 * Passes each log line to the attached sinks under one lock, or to stderr while there are none. A
 * thread that has turned holding on puts its lines into a shared queue instead, and they reach the
 * sinks when flushHeld is called. LogCapture is one more sink, which copies lines into a state of
 * its own with its own lock.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace samerti {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<Log::SinkId, Log::Sink>> list;
    Log::SinkId next = 1;
};

// Built on first use, so code that logs during static initialization still finds the list ready.
Sinks& sinks() {
    static Sinks instance;
    return instance;
}

struct Held {
    std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

Held& held() {
    static Held instance;
    return instance;
}

thread_local bool holdLines = false;

void writeNow(LogLevel level, std::string_view text) {
    Sinks& s = sinks();
    // The lock stays held while the sinks run, so a sink must not log directly or add or remove
    // sinks: std::mutex is not recursive.
    std::lock_guard lock(s.mutex);
    if (s.list.empty()) {
        // The lengths are passed because a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%.*s] %.*s\n", int(logLevelName(level).size()),
                     logLevelName(level).data(), int(text.size()), text.data());
        return;
    }
    for (auto& [id, sink] : s.list) sink(level, text);
}

}  // namespace

namespace Log {

void write(LogLevel level, std::string_view text) {
    if (holdLines) {
        Held& h = held();
        std::lock_guard lock(h.mutex);
        h.lines.emplace_back(level, std::string(text));
        return;
    }
    writeNow(level, text);
}

void holdThisThread(bool hold) { holdLines = hold; }

void flushHeld() {
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        Held& h = held();
        std::lock_guard lock(h.mutex);
        // The swap empties the queue under its lock, and the sinks then run without blocking
        // threads that hold more lines.
        lines.swap(h.lines);
    }
    for (const auto& [level, text] : lines) writeNow(level, text);
}

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

SinkId addSink(Sink sink) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    SinkId id = s.next++;
    s.list.emplace_back(id, std::move(sink));
    return id;
}

void removeSink(SinkId id) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.list, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Log

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
    State* state = state_.get();
    id_ = Log::addSink([state](LogLevel level, std::string_view text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({level, std::string(text)});
    });
}

// The sink keeps a raw pointer to the state. removeSink waits for the lock that a running write
// holds, so no sink call can reach the state once the members are destroyed.
LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view part, LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    for (const Line& line : state_->lines)
        if (line.level == level && line.text.find(part) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(std::string_view part) const { return count(part) > 0; }

int LogCapture::count(std::string_view part) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (const Line& line : state_->lines)
        if (line.text.find(part) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace samerti
