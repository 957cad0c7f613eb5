#pragma once

#include <chrono>

namespace tandrel {

// The waits of the connection controller; tests shorten them.
struct DAWConnectionTimings {
    // Between two monitoring checks.
    std::chrono::milliseconds checkInterval{2000};
    // After each failed readiness check while connecting.
    std::chrono::milliseconds retryDelay{1000};
    // Readiness checks before connecting gives up.
    int readinessCheckLimit = 100;

    bool operator==(const DAWConnectionTimings&) const = default;
};

} // namespace tandrel
