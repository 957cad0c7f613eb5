#pragma once

#include "core/config/AppConfig.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

enum class LogLevel { trace, debug, info, warning, error, fatal, off };

// The process-wide logger. Nothing is written before init(); after it, events at or above the
// configured level go to the console and, when configured, to the log file. Safe from any thread.
class LogService {
public:
    static QCoro::Task<void> init(AppConfig config);

    static void debug(const std::string& message);
    static void info(const std::string& message);
    static void warning(const std::string& message, const std::optional<std::string>& error = std::nullopt);
    static void error(const std::string& message, const std::optional<std::string>& error,
                      const std::optional<std::string>& stackTrace = std::nullopt);

    static void d(const std::string& message) { debug(message); }
    static void i(const std::string& message) { info(message); }
    static void w(const std::string& message, const std::optional<std::string>& error = std::nullopt)
    {
        warning(message, error);
    }
    static void e(const std::string& message, const std::optional<std::string>& error = std::nullopt,
                  const std::optional<std::string>& stackTrace = std::nullopt);

    static LogLevel mapLogLevel(const std::string& name);
    static LogLevel level();
    // True when an event of this level would be written; lets callers skip building texts.
    static bool enabled(LogLevel level);

    // Back to the state before init(): nothing is written. For tests.
    static void reset();
};

} // namespace tandrel
