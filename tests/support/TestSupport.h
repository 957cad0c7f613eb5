#pragma once

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <functional>
#include <string>

namespace tandrel::test {

namespace detail {
// A blocking wait only ends on a value, so what a task raises is turned into one and
// rethrown after the wait.
template <class T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captureOutcome(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>(co_await std::move(task), nullptr);
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>(std::nullopt, std::current_exception());
    }
}

struct VoidOutcome {
    std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> captureVoidOutcome(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
        co_return VoidOutcome{};
    } catch (...) {
        co_return VoidOutcome{std::current_exception()};
    }
}
} // namespace detail

// Runs a coroutine to completion on the test's event loop and returns its value
// (or rethrows what it raised).
template <class T>
T run(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        if (auto outcome = QCoro::waitFor(detail::captureVoidOutcome(std::move(task))); outcome.error)
            std::rethrow_exception(outcome.error);
    } else {
        auto [value, error] = QCoro::waitFor(detail::captureOutcome(std::move(task)));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

// Spins the event loop until `done` holds or the time runs out; true when it held.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Lets queued events run (stream deliveries, zero timers).
void processEvents();

// The build's bin/ folder (the program, ptsl.framework, tools).
std::string binDir();
// The source tree's root.
std::string sourceDir();
// <build>/screenshots, made when missing: where view tests leave their pictures.
QString screenshotDir();

} // namespace tandrel::test
