/*
 * Holds the process-wide logger behind a mutex and a lock-free threshold. init builds the outputs
 * and the printer from the configuration, then installs the Logger and the threshold together;
 * before that and after reset the threshold is off, so every call returns at once. Each level
 * method checks passes and builds its text, and _log copies the logger pointer under the lock and
 * logs outside it.
 */
#include "LogService.h"

#include "core/config/ConfigManager.h"
#include "core/config/PlainPrint.h"
#include "core/errors/AppError.h"
#include "core/log/BoxedLogPrinter.h"
#include "core/log/ConsoleOutput.h"
#include "core/log/FileOutput.h"
#include "core/log/Logger.h"
#include "core/log/PlainLogPrinter.h"
#include "core/notices/NoticeLine.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace tandrel {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<Logger> logger; // none: the default logger that lets nothing through
    LogLevel logLevel = LogLevel::info;
    bool prettyLogs = false;
    bool useFileLogging = false;
};

LogState& state()
{
    // Never destroyed: threads may still log while the process exits.
    static auto* instance = new LogState;
    return *instance;
}

// The lowest level that reaches the logger; off until init(). Read without a lock so a call
// below it costs one load.
std::atomic<int> threshold{static_cast<int>(LogLevel::off)};

bool passes(LogLevel level)
{
    // Enum order is severity order: a warning threshold lets warning, error and fatal through; off
    // itself never passes.
    return static_cast<int>(level) >= threshold.load(std::memory_order_relaxed) && level != LogLevel::off;
}

} // namespace

QCoro::Task<void> LogService::init(AppConfig config)
{
    const bool prettyLogs = config.prettyLogs;
    const bool useFileLogging = config.useFileLogging;
    plainPrint("Log level: " + config.logLevel + ", Pretty Logs: " + (prettyLogs ? "true" : "false")
               + ", File Logging: " + (useFileLogging ? "true" : "false"));
    // The line above prints the name as given; an unknown name still logs at info.
    const LogLevel logLevel = mapLogLevel(config.logLevel);

    std::vector<std::shared_ptr<spdlog::sinks::sink>> outputs{std::make_shared<ConsoleOutput>()};
    // An unusable file leaves the console only; it is told once the logger below runs.
    std::optional<std::string> fileProblem;
    if (useFileLogging) {
        std::string path;
        try {
            // Any step here that throws a std::exception lands in the catch, leaving the console
            // as the only output.
            path = co_await ConfigManager::getLogFilePath();
            const auto folder = std::filesystem::path(path).parent_path();
            if (!folder.empty() && !std::filesystem::exists(folder))
                std::filesystem::create_directories(folder);
            outputs.push_back(std::make_shared<FileOutput>(path));
            plainPrint("Logging to file: " + path);
        } catch (const std::exception& error) {
            plainPrint("Error setting up file logging: " + errorText(error));
            fileProblem = "The log file " + path + " cannot be used, so the log goes to the console only: "
                          + errorText(error)
                          + ". To fix: set logFilePath in the configuration to a file in a folder you can write to, "
                            "or remove it for the default place.";
        }
    }

    std::unique_ptr<LogPrinter> printer;
    if (prettyLogs)
        printer = std::make_unique<BoxedLogPrinter>();
    else
        printer = std::make_unique<PlainLogPrinter>();
    auto logger = std::make_shared<Logger>(logLevel, std::move(outputs), std::move(printer));

    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.prettyLogs = prettyLogs;
        s.useFileLogging = useFileLogging;
        s.logLevel = logLevel;
        s.logger = std::move(logger);
        // Stored under the same lock as the logger, as reset also does.
        threshold.store(static_cast<int>(logLevel), std::memory_order_relaxed);
    }
    // Told only now, after the new logger is in place, so the warning reaches it.
    if (fileProblem) {
        NoticeLine::post("logFile", "The log file cannot be written; the log goes to the console only");
        warning(*fileProblem);
    }
}

void LogService::debug(const std::string& message)
{
    if (!passes(LogLevel::debug))
        return;
    _log(LogLevel::debug, message, std::nullopt, std::nullopt);
}

void LogService::info(const std::string& message)
{
    if (!passes(LogLevel::info))
        return;
    _log(LogLevel::info, message, std::nullopt, std::nullopt);
}

void LogService::warning(const std::string& message, const std::optional<std::string>& error)
{
    if (!passes(LogLevel::warning))
        return;
    // The error joins the text, but the event's error field stays empty, so the boxed printer
    // gives warnings no error section.
    _log(LogLevel::warning, error ? message + "\nError: " + *error : message, std::nullopt, std::nullopt);
}

void LogService::error(const std::string& message, const std::optional<std::string>& error,
                       const std::optional<std::string>& stackTrace)
{
    e(message, error, stackTrace);
}

void LogService::e(const std::string& message, const std::optional<std::string>& error,
                   const std::optional<std::string>& stackTrace)
{
    // Also covers "only while the configured level is at most error": the threshold is that level.
    if (!passes(LogLevel::error))
        return;
    std::string text = message;
    if (error)
        text.append("\nError: ").append(*error);
    if (stackTrace)
        text.append("\nStack trace:\n").append(*stackTrace);
    // The error and the trace go both into the text and into the fields, so a printer may also
    // show them apart.
    _log(LogLevel::error, std::move(text), error, stackTrace);
}

void LogService::_log(LogLevel level, std::string message, std::optional<std::string> error,
                      std::optional<std::string> stackTrace)
{
    std::shared_ptr<Logger> logger;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Copied under the lock and used outside it: a reset meanwhile keeps this logger alive
        // until the call ends, and slow outputs do not hold the lock.
        logger = s.logger;
    }
    if (!logger)
        return;
    logger->log(LogEvent{level, std::move(message), std::move(error), std::move(stackTrace),
                         std::chrono::system_clock::now()});
}

LogLevel LogService::mapLogLevel(const std::string& name)
{
    // Only ASCII letters are lowered, so the match ignores their case.
    std::string lower = name;
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "trace")
        return LogLevel::trace;
    if (lower == "debug")
        return LogLevel::debug;
    if (lower == "info")
        return LogLevel::info;
    if (lower == "warning")
        return LogLevel::warning;
    if (lower == "error")
        return LogLevel::error;
    if (lower == "off")
        return LogLevel::off;
    // Any other name gives info: "WARNING" maps to warning, but "warn" and "fatal" map to info.
    return LogLevel::info;
}

LogLevel LogService::level()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // After reset this is info, although the threshold is off.
    return s.logLevel;
}

bool LogService::enabled(LogLevel level)
{
    return passes(level);
}

void LogService::reset()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Calls that already passed the threshold find no logger in _log and return.
    threshold.store(static_cast<int>(LogLevel::off), std::memory_order_relaxed);
    s.logger.reset();
    s.logLevel = LogLevel::info;
    s.prettyLogs = false;
    s.useFileLogging = false;
}

} // namespace tandrel
