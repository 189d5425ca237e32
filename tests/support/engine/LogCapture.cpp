/*
 * Collects log lines by putting its own sink in place of the current one: a line at or above the
 * minimum level is stored under the mutex, then the line goes on to the earlier sink whatever its
 * level. The destructor puts the earlier sink and the stderr setting back, so nested captures must
 * end in reverse order of creation.
 */
#include "tests/support/engine/LogCapture.h"

#include <algorithm>

namespace engine::testing {

LogCapture::LogCapture(LogLevel minLevel, bool quiet) : _minLevel(minLevel), _previousToStderr(isLogToStderr()) {
    _previous = setLogSink([this](LogLevel level, const std::string& text) {
        if (level >= _minLevel) {
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back({level, text});
        }
        // Called after the lock is released, so an earlier sink can read this capture without
        // blocking on _mutex.
        if (_previous) _previous(level, text);
    });
    if (quiet) setLogToStderr(false);
}

LogCapture::~LogCapture() {
    setLogSink(std::move(_previous));
    setLogToStderr(_previousToStderr);
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

size_t LogCapture::count(LogLevel level) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_lines.begin(), _lines.end(), [level](const Line& l) { return l.level == level; }));
}

bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::any_of(_lines.begin(), _lines.end(),
                       [&text](const Line& l) { return l.text.find(text) != std::string::npos; });
}

std::string LogCapture::joined() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string out;
    for (const Line& l : _lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace engine::testing
