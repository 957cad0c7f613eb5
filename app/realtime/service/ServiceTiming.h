#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace tandrel::realtime {

// A one-shot timer that can be re-armed or cancelled; dropping it cancels it.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The clock, the retry waits and the refresh timer of the realtime service, so tests run on
// their own time instead of waiting seconds.
struct ServiceTiming {
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    std::function<std::unique_ptr<OneShotTimer>()> makeTimer;

    // The system clock, event-loop delays and QTimer.
    static ServiceTiming real();
};

} // namespace tandrel::realtime
