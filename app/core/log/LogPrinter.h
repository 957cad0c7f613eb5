#pragma once

#include "core/log/LogEvent.h"

#include <string>
#include <vector>

namespace tandrel {

// Turns an event into the text lines every output receives.
class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual std::vector<std::string> log(const LogEvent& event) const = 0;
};

} // namespace tandrel
