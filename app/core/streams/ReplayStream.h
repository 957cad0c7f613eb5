#pragma once

#include "core/streams/BroadcastStream.h"

#include <optional>

namespace tandrel {

// A stream that keeps its last value: a new listener gets it (later on the event loop),
// then every value added after it subscribed.
template <class T>
class ReplayStream {
public:
    ReplayStream() : m_listeners(std::make_shared<detail::StreamListeners<T>>()) {}
    explicit ReplayStream(T initial) : ReplayStream() { m_last = std::move(initial); }

    void add(T value)
    {
        {
            std::lock_guard lock(m_listeners->mutex);
            m_last = value;
        }
        detail::StreamListeners<T>::deliver(m_listeners->snapshot(), std::move(value));
    }

    [[nodiscard]] Subscription listen(std::function<void(const T&)> onValue)
    {
        std::shared_ptr<detail::StreamListener<T>> listener;
        auto subscription = m_listeners->add(std::move(onValue), m_listeners, &listener);
        std::optional<T> last;
        {
            std::lock_guard lock(m_listeners->mutex);
            last = m_last;
        }
        // Only this listener gets the replay, and only while it is still subscribed.
        if (last)
            detail::StreamListeners<T>::deliver({listener}, std::move(*last));
        return subscription;
    }

    std::optional<T> value() const
    {
        std::lock_guard lock(m_listeners->mutex);
        return m_last;
    }

private:
    std::shared_ptr<detail::StreamListeners<T>> m_listeners;
    std::optional<T> m_last;
};

} // namespace tandrel
