#pragma once

#include "core/async/UncaughtErrors.h"
#include "core/streams/EventLoop.h"
#include "core/streams/Subscription.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace tandrel::db {

// The result stream of a watched query: each listener gets the current result when it starts
// listening and a new full result after every committed change of the watched table, on the
// event loop, for as long as it listens. Queries and `map` steps run on the database worker,
// so a large result costs the event loop only its delivery.
template <class T>
class WatchStream {
public:
    using ValueSink = std::function<void(T)>;
    using ErrorSink = std::function<void(std::exception_ptr)>;
    // Registers a producer that calls the sinks on the worker; the subscription removes it.
    using Start = std::function<Subscription(ValueSink, ErrorSink)>;

    explicit WatchStream(Start start) : start_(std::move(start)) {}

    // A failed query goes to onError, or to the uncaught-error handler when there is none.
    [[nodiscard]] Subscription listen(std::function<void(const T&)> onValue,
                                      std::function<void(std::exception_ptr)> onError = {}) const
    {
        auto active = std::make_shared<std::atomic<bool>>(true);
        auto valueTarget = std::make_shared<std::function<void(const T&)>>(std::move(onValue));
        auto errorTarget = std::make_shared<std::function<void(std::exception_ptr)>>(std::move(onError));
        ValueSink values = [active, valueTarget](T value) {
            postToEventLoop([active, valueTarget, value = std::move(value)] {
                if (*active)
                    (*valueTarget)(value);
            });
        };
        ErrorSink errors = [active, errorTarget](std::exception_ptr error) {
            postToEventLoop([active, errorTarget, error] {
                if (!*active)
                    return;
                if (*errorTarget)
                    (*errorTarget)(error);
                else
                    reportUncaughtError(error);
            });
        };
        auto inner = std::make_shared<Subscription>(start_(std::move(values), std::move(errors)));
        return Subscription([active, inner] {
            *active = false;
            inner->cancel();
        });
    }

    // The same stream with every result passed through `f` (on the worker); a throwing `f`
    // turns that result into an error.
    template <class F>
    auto map(F f) const -> WatchStream<std::invoke_result_t<F, T>>
    {
        using U = std::invoke_result_t<F, T>;
        auto start = start_;
        return WatchStream<U>([start, f](typename WatchStream<U>::ValueSink values, ErrorSink errors) {
            return start(
                [f, values, errors](T value) {
                    std::exception_ptr failure;
                    try {
                        values(f(std::move(value)));
                        return;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    errors(failure);
                },
                errors);
        });
    }

private:
    Start start_;
};

} // namespace tandrel::db
