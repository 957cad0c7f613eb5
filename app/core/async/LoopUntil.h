#pragma once

#include <chrono>
#include <functional>

namespace tandrel {

// Runs a local event loop until `done` holds or `bound` has passed, looking every few
// milliseconds; returns at once when `done` already holds or there is no application object.
// For the exit only: after the main loop has ended and before any service is torn down, so
// requests still travelling can finish. True when `done` held.
bool runLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);

} // namespace tandrel
