/*
 * Formats a printf-style message, drops it when its level is too low, and hands the finished line
 * to stderr and to an optional sink. The level, the sink and the stderr switch live in one shared
 * state, which the setters, getters and logMessageV() touch only under one mutex. Formatting and
 * the sink call run outside that lock, so a long message or a slow sink does not hold up other
 * threads that log.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

namespace engine {
namespace {

// Worker threads (HTTP, image saving) log too, so the sink and stderr are
// guarded; the lock is held only while a finished line is handed out.
std::mutex& logMutex() {
    // Never destroyed, so code that runs during static destruction can still log.
    static std::mutex* m = new std::mutex();
    return *m;
}

// Runs once, when state() is first used, so later changes to the variable have no effect. Case is
// ignored; an unset variable or unknown text gives Info.
LogLevel levelFromEnvironment() {
    const char* env = std::getenv("VQ_LOG_LEVEL");
    if (!env) return LogLevel::Info;
    if (strcasecmp(env, "debug") == 0) return LogLevel::Debug;
    if (strcasecmp(env, "info") == 0) return LogLevel::Info;
    if (strcasecmp(env, "warning") == 0 || strcasecmp(env, "warn") == 0) return LogLevel::Warning;
    if (strcasecmp(env, "error") == 0) return LogLevel::Error;
    return LogLevel::Info;
}

struct LogState {
    LogLevel level = levelFromEnvironment();
    LogSink sink;
    bool toStderr = true;
};

LogState& state() {
    static LogState* s = new LogState();
    return *s;
}

const char* prefixFor(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "[debug] ";
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}

}  // namespace

void logMessageV(LogLevel level, const char* format, va_list args) {
    if (!format) return;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        if (level < state().level) return;
    }
    char small[512];
    // The first pass uses up this copy, because args must stay unread for the second pass into the
    // larger buffer.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (needed < 0) return;
    std::string text;
    // needed leaves out the terminator: 511 characters fit in small, while 512 need a buffer of
    // 513 bytes.
    if (static_cast<size_t>(needed) < sizeof(small)) {
        text.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text.assign(big.data(), static_cast<size_t>(needed));
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();

    LogSink sink;
    bool toStderr;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        // Copied so that it can be called after unlocking: std::mutex is not recursive, and a sink
        // that logs or calls setLogSink() would otherwise lock it twice.
        sink = state().sink;
        toStderr = state().toStderr;
        if (toStderr) {
            std::fprintf(stderr, "%s%s\n", prefixFor(level), text.c_str());
        }
    }
    if (sink) sink(level, text);
}

void logMessage(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logMessageV(level, format, args);
    va_end(args);
}

void setLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(logMutex());
    state().level = level;
}

LogLevel getLogLevel() {
    std::lock_guard<std::mutex> lock(logMutex());
    return state().level;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink old = std::move(state().sink);
    state().sink = std::move(sink);
    return old;
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::mutex> lock(logMutex());
    state().toStderr = enabled;
}

bool isLogToStderr() {
    std::lock_guard<std::mutex> lock(logMutex());
    return state().toStderr;
}

}  // namespace engine
