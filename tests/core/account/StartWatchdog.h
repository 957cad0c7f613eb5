#pragma once

#include "core/async/Detached.h"
#include "support/TestSupport.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>

namespace tandrel::test {

// How long past its bound a start may take before the test calls it stuck: a watchdog, far above
// any machine's load, not a figure the test checks.
inline constexpr std::chrono::seconds kStartWatchdogMargin{30};

namespace detail {
struct StartOutcome {
    bool ended = false;
    std::exception_ptr error;
};

inline QCoro::Task<void> noteEnd(QCoro::Task<void> start, std::shared_ptr<StartOutcome> outcome)
{
    try {
        co_await std::move(start);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->ended = true;
}
} // namespace detail

// Runs an account service's start on the event loop; false when it has not ended within `bound`
// and the margin. A start that ignored its bound would wait on a hanging service for the whole
// request time-out, and the test fails here instead of hanging until the runner kills it.
inline bool startEndsWithinItsBound(QCoro::Task<void> start, std::chrono::milliseconds bound)
{
    auto outcome = std::make_shared<detail::StartOutcome>();
    runDetached(detail::noteEnd(std::move(start), outcome));
    if (!waitUntil([&] { return outcome->ended; }, bound + kStartWatchdogMargin))
        return false;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return true;
}

} // namespace tandrel::test
