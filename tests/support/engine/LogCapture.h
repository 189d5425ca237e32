#pragma once
// Collects log lines while it lives (and still passes them to any earlier
// sink). Lines below minLevel are ignored; stderr output is kept unless quiet.
// Lines may arrive from worker threads.

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine::testing {

class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(LogLevel minLevel = LogLevel::Warning, bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    /// Lines of exactly that level.
    size_t count(LogLevel level) const;
    size_t warnings() const { return count(LogLevel::Warning); }
    size_t errors() const { return count(LogLevel::Error); }
    /// Any captured line containing text.
    bool contains(const std::string& text) const;
    /// All captured lines, one per line, for failure messages.
    std::string joined() const;
    void clear();

private:
    LogLevel _minLevel;
    LogSink _previous;
    bool _previousToStderr = true;
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

}  // namespace engine::testing
