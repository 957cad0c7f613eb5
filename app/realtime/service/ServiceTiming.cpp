/*
 * Builds the production ServiceTiming: system-clock time, event-loop delays for sleeps, and
 * one-shot timers over a QTimer whose timeout calls the callback from the latest start.
 */
#include "realtime/service/ServiceTiming.h"

#include "core/async/Delay.h"

#include <QTimer>

namespace tandrel::realtime {

namespace {

class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::CoarseTimer);
        // With timer_ as the context, the connection goes away with the timer, so the lambda never
        // outlives this.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (onFire_)
                onFire_();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        // Each start replaces the callback, and restarting an active QTimer drops its earlier
        // wait.
        onFire_ = std::move(onFire);
        timer_.start(delay);
    }
    void cancel() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onFire_;
};

} // namespace

ServiceTiming ServiceTiming::real()
{
    return ServiceTiming{[] { return std::chrono::system_clock::now(); },
                         [](std::chrono::milliseconds duration) { return delay(duration); },
                         [] { return std::unique_ptr<OneShotTimer>(new QtOneShotTimer()); }};
}

} // namespace tandrel::realtime
