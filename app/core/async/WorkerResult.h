#pragma once

#include "core/streams/EventLoop.h"

#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tandrel {

// The outcome of work done on another thread. The worker completes or fails it once; a
// coroutine awaiting it is resumed on the event loop, whether it awaits before or after.
template <class T>
class WorkerResult {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

public:
    WorkerResult() : state_(std::make_shared<State>()) {}

    // Called once, on the worker.
    void complete(Stored value) { finish(std::move(value), nullptr); }
    void fail(std::exception_ptr error) { finish(std::nullopt, std::move(error)); }

    bool await_ready() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    bool await_suspend(std::coroutine_handle<> waiter)
    {
        std::lock_guard lock(state_->mutex);
        if (state_->done)
            return false;
        state_->waiter = waiter;
        return true;
    }
    T await_resume()
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state_->value);
    }

private:
    void finish(std::optional<Stored> value, std::exception_ptr error)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(state_->mutex);
            state_->value = std::move(value);
            state_->error = std::move(error);
            state_->done = true;
            waiter = std::exchange(state_->waiter, nullptr);
        }
        if (waiter)
            postToEventLoop([waiter] { waiter.resume(); });
    }

    std::shared_ptr<State> state_;
};

// Runs `work` on Qt's shared thread pool; what it returns or raises is the result. `work` must
// touch nothing that may go before it ends.
template <class F>
auto runInBackground(F work) -> WorkerResult<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    WorkerResult<T> result;
    QThreadPool::globalInstance()->start([result, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                result.complete({});
            } else {
                result.complete(work());
            }
        } catch (...) {
            result.fail(std::current_exception());
        }
    });
    return result;
}

} // namespace tandrel
