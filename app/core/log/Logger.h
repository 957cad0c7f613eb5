#pragma once

#include "core/log/LevelBasedLogFilter.h"
#include "core/log/LogEvent.h"
#include "core/log/LogPrinter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
} // namespace spdlog

namespace tandrel {

// A configured logger: the filter decides, the printer turns the event into lines, and every
// output (console first) receives them. One event at a time, so the lines of an event stay
// together and events keep the same order in every output.
class Logger {
public:
    Logger(LogLevel level, std::vector<std::shared_ptr<spdlog::sinks::sink>> outputs,
           std::unique_ptr<LogPrinter> printer);
    ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const LevelBasedLogFilter& filter() const { return filter_; }
    void log(const LogEvent& event);

private:
    LevelBasedLogFilter filter_;
    std::unique_ptr<LogPrinter> printer_;
    std::shared_ptr<spdlog::logger> outputs_;
    std::mutex mutex_;
};

} // namespace tandrel
