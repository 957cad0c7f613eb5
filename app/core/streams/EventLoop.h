#pragma once

#include <functional>

namespace tandrel {

// Runs `work` later on the application's event loop, after the current call returns.
// Calls from other threads are handed to the loop's thread. Exceptions from `work` are
// reported as uncaught errors, never thrown into the loop.
void postToEventLoop(std::function<void()> work);

} // namespace tandrel
