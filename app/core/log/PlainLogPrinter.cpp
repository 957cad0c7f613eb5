/*
 * Formats a log event as one line: the level label coloured by LogStyle, then the local ISO-8601
 * time, the message and, when the event carries one, its error.
 */
#include "PlainLogPrinter.h"

#include "core/log/LocalTimeText.h"
#include "core/log/LogStyle.h"

namespace tandrel {

const char* PlainLogPrinter::label(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return "[T]";
    case LogLevel::debug: return "[D]";
    case LogLevel::info: return "[I]";
    case LogLevel::warning: return "[W]";
    case LogLevel::error: return "[E]";
    case LogLevel::fatal: return "[FATAL]";
    case LogLevel::off: break;
    }
    // Off falls through to an empty label, and coloured() returns that empty label unchanged
    // because off has no colour either.
    return "";
}

std::vector<std::string> PlainLogPrinter::log(const LogEvent& event) const
{
    std::string line = logstyle::coloured(event.level, label(event.level));
    line.append(" TIME: ").append(localIso8601(event.time)).append(" ").append(event.message);
    if (event.error)
        line.append("  ERROR: ").append(*event.error);
    return {std::move(line)};
}

} // namespace tandrel
