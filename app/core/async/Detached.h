#pragma once

#include "core/async/UncaughtErrors.h"

#include <QCoro/QCoroTask>

#include <cstddef>

namespace tandrel {

namespace detail {

// Lives in each detached frame while it runs. Work still waiting (on a timer, a reply) when the
// process ends is left behind on purpose: QCoro cannot destroy an unfinished chain of awaited
// tasks from outside, so the frames stay listed here and a leak check sees them as held.
class PendingDetached {
public:
    PendingDetached();
    ~PendingDetached();
    PendingDetached(const PendingDetached&) = delete;
    PendingDetached& operator=(const PendingDetached&) = delete;

private:
    PendingDetached* previous_ = nullptr;
    PendingDetached* next_ = nullptr;
};

template <class T>
QCoro::Task<void> guardDetached(QCoro::Task<T> task)
{
    const PendingDetached pending;
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}
} // namespace detail

// How many detached tasks have started and not yet finished.
std::size_t pendingDetachedCount();

// Starts work that nobody awaits. It runs until its first suspension now, the rest on the
// event loop; whatever escapes it goes to the uncaught-error handler, never into Qt.
template <class T>
void runDetached(QCoro::Task<T> task)
{
    detail::guardDetached(std::move(task));
}

} // namespace tandrel
