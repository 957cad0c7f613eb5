#include "Logger.h"

#include "core/text/Utf8.h"

#include <spdlog/logger.h>

namespace tandrel {

namespace {

spdlog::level::level_enum spdlogLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return spdlog::level::trace;
    case LogLevel::debug: return spdlog::level::debug;
    case LogLevel::info: return spdlog::level::info;
    case LogLevel::warning: return spdlog::level::warn;
    case LogLevel::error: return spdlog::level::err;
    case LogLevel::fatal: return spdlog::level::critical;
    case LogLevel::off: break;
    }
    return spdlog::level::off;
}

// Messages quote what servers, files and the model wrote: the log stays valid UTF-8 whatever came.
LogEvent withValidText(const LogEvent& event)
{
    LogEvent valid = event;
    valid.message = replaceInvalidUtf8(event.message);
    if (event.error)
        valid.error = replaceInvalidUtf8(*event.error);
    if (event.stackTrace)
        valid.stackTrace = replaceInvalidUtf8(*event.stackTrace);
    return valid;
}

} // namespace

Logger::Logger(LogLevel level, std::vector<std::shared_ptr<spdlog::sinks::sink>> outputs,
               std::unique_ptr<LogPrinter> printer)
    : filter_(level),
      printer_(std::move(printer)),
      outputs_(std::make_shared<spdlog::logger>("tandrel", outputs.begin(), outputs.end()))
{
    // Our filter has already decided; the outputs take everything they are handed and write it
    // through at once.
    outputs_->set_level(spdlog::level::trace);
}

Logger::~Logger() = default;

void Logger::log(const LogEvent& event)
{
    if (!filter_.shouldLog(event.level))
        return;
    const auto lines = printer_->log(withValidText(event));
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.push_back('\n');
        text.append(lines[i]);
    }
    std::lock_guard lock(mutex_);
    outputs_->log(spdlogLevel(event.level), spdlog::string_view_t(text.data(), text.size()));
}

} // namespace tandrel
