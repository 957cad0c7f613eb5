#pragma once

#include <chrono>

namespace tandrel {

class TracerProvider;

// At exit: sends what the provider's processors hold, running the event loop until they are
// done or `bound` has passed, then shuts the provider down. True when everything went. Spans
// ended just before a quit so reach the collector instead of dying with the process.
bool flushAndShutDown(TracerProvider& provider, std::chrono::milliseconds bound);

// The same for the process-wide provider, if there is one.
bool flushAndShutDownGlobalTraces(std::chrono::milliseconds bound);

} // namespace tandrel
