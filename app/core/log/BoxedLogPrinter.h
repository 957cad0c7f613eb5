#pragma once

#include "core/log/LogPrinter.h"

#include <string_view>

namespace tandrel {

// The boxed format: 80 columns between borders, the error and up to five stack frames for
// events that carry an error, the local date and time, then the message with the level's sign.
// Every line takes the level's colour (debug stays uncoloured).
class BoxedLogPrinter final : public LogPrinter {
public:
    static constexpr int lineLength = 80;
    static constexpr std::size_t errorFrameCount = 5;

    std::vector<std::string> log(const LogEvent& event) const override;

    static const char* sign(LogLevel level);
    // The frames worth showing from a stack-trace text: numbering removed, empty lines and the
    // frames of the logging code and of the runtime's core libraries skipped, at most `limit`.
    static std::vector<std::string> shownFrames(std::string_view stackTrace, std::size_t limit);
};

} // namespace tandrel
