#pragma once

#include <string>

namespace tandrel {

// How a child program ended and what it wrote.
struct ProgramOutcome {
    int exitCode = 0;
    // Ended by a signal: the exit code means nothing then.
    bool crashed = false;
    std::string standardOutput;
    std::string standardError;

    bool operator==(const ProgramOutcome&) const = default;
};

} // namespace tandrel
