#pragma once

#include "core/async/UncaughtErrors.h"

#include <QCoro/QCoroTask>

namespace tandrel {

namespace detail {
template <class T>
QCoro::Task<void> guardDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}
} // namespace detail

// Starts work that nobody awaits. It runs until its first suspension now, the rest on the
// event loop; whatever escapes it goes to the uncaught-error handler, never into Qt.
template <class T>
void runDetached(QCoro::Task<T> task)
{
    detail::guardDetached(std::move(task));
}

} // namespace tandrel
