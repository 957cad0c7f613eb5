#pragma once

#include "support/TestSupport.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace tandrel::test {

namespace detail {
template <class T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captureOutcome(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>(co_await std::move(task), nullptr);
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>(std::nullopt, std::current_exception());
    }
}
} // namespace detail

// Runs a coroutine to completion and rethrows what it raised. (A blocking wait on a task that
// raises would otherwise never return: the loop it spins is only quit on a value.)
template <class T>
T runRethrowing(QCoro::Task<T> task)
{
    auto [value, error] = run(detail::captureOutcome(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace tandrel::test
