/*
 * Listeners live in a shared list guarded by a mutex. add takes a snapshot of that list and posts
 * one task to the event loop, which calls each listener that is still active with the value. The
 * Subscription holds only weak pointers, so ending it after the stream is gone only marks the
 * listener inactive.
 */
#pragma once

#include "core/async/UncaughtErrors.h"
#include "core/streams/EventLoop.h"
#include "core/streams/Subscription.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tandrel {

namespace detail {

template <class T>
struct StreamListener {
    std::function<void(const T&)> onValue;
    // Cleared by the subscription, so a delivery already posted skips this listener even though
    // its snapshot still holds it.
    std::atomic<bool> active{true};
};

template <class T>
struct StreamListeners {
    std::mutex mutex;
    std::vector<std::shared_ptr<StreamListener<T>>> listeners;

    Subscription add(std::function<void(const T&)> onValue, const std::shared_ptr<StreamListeners>& self,
                     std::shared_ptr<StreamListener<T>>* added = nullptr)
    {
        auto listener = std::make_shared<StreamListener<T>>();
        listener->onValue = std::move(onValue);
        {
            std::lock_guard lock(mutex);
            listeners.push_back(listener);
        }
        if (added)
            *added = listener;
        std::weak_ptr<StreamListeners> weakSelf = self;
        std::weak_ptr<StreamListener<T>> weakListener = listener;
        return Subscription([weakSelf, weakListener] {
            auto l = weakListener.lock();
            if (l)
                l->active = false;
            if (auto s = weakSelf.lock()) {
                std::lock_guard lock(s->mutex);
                // When the listener has already expired, l is null and erasing it matches nothing.
                std::erase(s->listeners, l);
            }
        });
    }

    std::vector<std::shared_ptr<StreamListener<T>>> snapshot()
    {
        std::lock_guard lock(mutex);
        return listeners;
    }

    static void deliver(std::vector<std::shared_ptr<StreamListener<T>>> targets, T value)
    {
        if (targets.empty())
            return;
        // The value is moved into the task once and handed by const reference to every listener,
        // so all of them see the same object.
        postToEventLoop([targets = std::move(targets), value = std::move(value)] {
            // One listener's failure must not keep the value from the others.
            for (const auto& listener : targets) {
                if (!listener->active)
                    continue;
                try {
                    listener->onValue(value);
                } catch (...) {
                    reportUncaughtError(std::current_exception());
                }
            }
        });
    }
};

} // namespace detail

// A stream without replay: each value goes, later on the event loop, to the listeners
// subscribed when it was added. Values added while nobody listens are lost.
template <class T>
class BroadcastStream {
public:
    BroadcastStream() : m_listeners(std::make_shared<detail::StreamListeners<T>>()) {}

    void add(T value) { detail::StreamListeners<T>::deliver(m_listeners->snapshot(), std::move(value)); }

    [[nodiscard]] Subscription listen(std::function<void(const T&)> onValue)
    {
        return m_listeners->add(std::move(onValue), m_listeners);
    }

    // Copies the list under the lock; it counts each listener whose subscription has not yet
    // erased it.
    bool hasListeners() const { return !m_listeners->snapshot().empty(); }

private:
    std::shared_ptr<detail::StreamListeners<T>> m_listeners;
};

} // namespace tandrel
