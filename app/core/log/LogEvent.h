#pragma once

#include "core/log/LogLevel.h"

#include <chrono>
#include <optional>
#include <string>

namespace tandrel {

// One call to the logger, as the printers see it.
struct LogEvent {
    LogLevel level = LogLevel::info;
    std::string message;
    std::optional<std::string> error;
    std::optional<std::string> stackTrace;
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
};

} // namespace tandrel
