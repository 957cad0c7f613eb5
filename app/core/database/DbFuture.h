#pragma once

#include "core/streams/EventLoop.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tandrel::db {

// The outcome of one job of the database worker. The job is queued when the future is made,
// so statements run in call order whether or when the caller awaits; an awaiting coroutine is
// resumed on the event loop.
template <class T>
class DbFuture {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

public:
    DbFuture() : state_(std::make_shared<State>()) {}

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

} // namespace tandrel::db
