#pragma once

#include "core/log/LogPrinter.h"

namespace tandrel {

// One line per event: coloured label, "TIME: ", local ISO-8601 time, the message, and
// "  ERROR: " with the error when the event carries one.
class PlainLogPrinter final : public LogPrinter {
public:
    std::vector<std::string> log(const LogEvent& event) const override;

    static const char* label(LogLevel level);
};

} // namespace tandrel
