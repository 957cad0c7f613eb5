/*
 * Sends errors that no caller handled to one replaceable handler, or to the log when none is set.
 * The handler is copied out under the mutex and called unlocked, so a handler may replace itself
 * without deadlocking.
 */
#include "UncaughtErrors.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <cstdio>
#include <mutex>

namespace tandrel {

namespace {

std::mutex handlerMutex;
UncaughtErrorHandler currentHandler;

void defaultHandler(std::exception_ptr error)
{
    LogService::e("Uncaught error", errorText(error));
}

} // namespace

void reportUncaughtError(std::exception_ptr error) noexcept
{
    try {
        UncaughtErrorHandler handler;
        {
            std::lock_guard lock(handlerMutex);
            handler = currentHandler;
        }
        if (handler)
            handler(error);
        else
            defaultHandler(error);
    } catch (...) {
        // A throwing handler or a throwing log call must not leave this noexcept function.
        std::fputs("Uncaught error while reporting an uncaught error\n", stderr);
    }
}

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(currentHandler, std::move(handler));
}

} // namespace tandrel
