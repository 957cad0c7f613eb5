#pragma once

#include <chrono>

namespace tandrel {

// The runner's waits. The defaults are the product's; tests shorten them.
struct ProToolsRunnerTimings {
    // Waited before every task-status request.
    std::chrono::milliseconds pollInterval{1000};
    // Polling goes on while no more than this has passed since it began.
    std::chrono::microseconds pollLimit{30'000'000};
    // An osascript run still going after this is stopped and fails.
    std::chrono::milliseconds scriptTimeout{60'000};

    bool operator==(const ProToolsRunnerTimings&) const = default;
};

} // namespace tandrel
