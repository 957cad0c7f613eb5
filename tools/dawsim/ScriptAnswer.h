#pragma once

#include <cstdint>
#include <string>

namespace tandrel::dawsim {

// What one osascript run prints and how it exits.
struct ScriptAnswer {
    std::int32_t exitCode = 0;
    std::string stdoutText;
    std::string stderrText;
    std::int32_t delayMs = 0;

    bool operator==(const ScriptAnswer&) const = default;
};

} // namespace tandrel::dawsim
