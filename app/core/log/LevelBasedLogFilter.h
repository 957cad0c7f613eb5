#pragma once

#include "core/log/LogLevel.h"

namespace tandrel {

// Lets an event through when its level is the configured one or above; with off, nothing passes.
class LevelBasedLogFilter {
public:
    explicit LevelBasedLogFilter(LogLevel level) : level_(level) {}

    LogLevel level() const { return level_; }

    bool shouldLog(LogLevel eventLevel) const
    {
        return level_ != LogLevel::off && eventLevel != LogLevel::off && eventLevel >= level_;
    }

private:
    LogLevel level_;
};

} // namespace tandrel
