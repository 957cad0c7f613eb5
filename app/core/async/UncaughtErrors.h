#pragma once

#include <exception>
#include <functional>

namespace tandrel {

// The one place an error that escaped every caller ends up. By default it logs
// "Uncaught error" with the error; the crash reporter installs its own handler in front.
using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

void reportUncaughtError(std::exception_ptr error) noexcept;

// Replaces the handler; an empty function restores the default. Returns the previous one.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

} // namespace tandrel
