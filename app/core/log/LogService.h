#pragma once

#include "core/config/AppConfig.h"
#include "core/log/LogLevel.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

// The process-wide logger. Nothing is written before init(); after it, events at or above the
// configured level go to the console and, when configured, to the log file. Safe from any thread;
// a call below the level returns before anything is built.
class LogService {
public:
    static QCoro::Task<void> init(AppConfig config);

    static void debug(const std::string& message);
    static void info(const std::string& message);
    // The error goes into the text only; the event carries no error.
    static void warning(const std::string& message, const std::optional<std::string>& error = std::nullopt);
    static void error(const std::string& message, const std::optional<std::string>& error,
                      const std::optional<std::string>& stackTrace = std::nullopt);

    static void d(const std::string& message) { debug(message); }
    static void i(const std::string& message) { info(message); }
    static void w(const std::string& message, const std::optional<std::string>& error = std::nullopt)
    {
        warning(message, error);
    }
    // The error and the stack trace go into the text and travel with the event.
    static void e(const std::string& message, const std::optional<std::string>& error = std::nullopt,
                  const std::optional<std::string>& stackTrace = std::nullopt);

    // "trace", "debug", "info", "warning", "error", "off" in any case; anything else is info.
    static LogLevel mapLogLevel(const std::string& name);
    static LogLevel level();
    // True when an event of this level would be written; lets callers skip building texts.
    static bool enabled(LogLevel level);

    // Back to the state before init(): nothing is written. For tests.
    static void reset();

private:
    static void _log(LogLevel level, std::string message, std::optional<std::string> error,
                     std::optional<std::string> stackTrace);
};

} // namespace tandrel
