#pragma once

#include "realtime/events/ServerEvents.h"

#include <chrono>

namespace tandrel::realtime {

// Limits of one conversation. The service may stay silent or the socket may go without a word,
// so every wait has an end of its own.
struct BaseAgentSettings {
    // From the connection to the first "session.updated".
    std::chrono::milliseconds sessionUpdatedTimeout{30000};
    // From a sent user message to the answer without function calls; tool runs fall inside it.
    std::chrono::milliseconds responseTimeout{120000};
    // Size and nesting of each received frame.
    ServerFrameLimits frameLimits;
};

} // namespace tandrel::realtime
