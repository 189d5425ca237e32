#pragma once
// printf-style logging with levels, and the guard macros public mutators use.
//
//   VQ_FAIL_COND_MSG(child == this, "A node cannot be its own child.");
//   VQ_FAIL_COND_V_MSG(!file, nullptr, "Missing file '%s'.", path.c_str());
//
// A failed guard logs the message as an error and returns. Debug builds do not
// abort: the engine never stops the game over bad data.

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void logMessage(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logMessageV(LogLevel level, const char* format, va_list args);

/// Messages below this level are dropped (default Info; VQ_LOG_LEVEL=debug lowers it).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

/// Observes every emitted line (after the level filter). Tests use it to assert on
/// warnings; pass an empty function to remove. Returns the previous sink.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink setLogSink(LogSink sink);
/// When false, lines still reach the sink but are not printed to stderr.
void setLogToStderr(bool enabled);
bool isLogToStderr();

}  // namespace engine

#define VQ_LOG(...) ::engine::logMessage(::engine::LogLevel::Info, __VA_ARGS__)
#define VQ_LOGD(...) ::engine::logMessage(::engine::LogLevel::Debug, __VA_ARGS__)
#define VQ_WARN(...) ::engine::logMessage(::engine::LogLevel::Warning, __VA_ARGS__)
#define VQ_ERROR(...) ::engine::logMessage(::engine::LogLevel::Error, __VA_ARGS__)

#define VQ_FAIL_COND_MSG(cond, ...)                                                  \
    do {                                                                             \
        if (cond) {                                                                  \
            ::engine::logMessage(::engine::LogLevel::Error, __VA_ARGS__);            \
            return;                                                                  \
        }                                                                            \
    } while (0)

#define VQ_FAIL_COND_V_MSG(cond, retval, ...)                                        \
    do {                                                                             \
        if (cond) {                                                                  \
            ::engine::logMessage(::engine::LogLevel::Error, __VA_ARGS__);            \
            return retval;                                                           \
        }                                                                            \
    } while (0)
