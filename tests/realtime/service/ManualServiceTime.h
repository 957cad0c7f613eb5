#pragma once

#include "core/async/Wakeup.h"
#include "realtime/service/ServiceTiming.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tandrel::test {

// The service's time: a clock the test sets, waits that only move that clock, refresh timers
// that fire when the test says.
struct ManualTime {
    using system_clock = std::chrono::system_clock;
    using milliseconds = std::chrono::milliseconds;
    using OneShotTimer = realtime::OneShotTimer;
    using ServiceTiming = realtime::ServiceTiming;

    explicit ManualTime(system_clock::time_point start) : now(start) {}

    system_clock::time_point now;
    std::vector<milliseconds> sleeps;
    Wakeup* holdSleeps = nullptr; // when set, the next wait lasts until the test wakes it

    struct Timer : OneShotTimer {
        ManualTime* time = nullptr;
        std::optional<milliseconds> armed;
        std::function<void()> onFire;
        void start(milliseconds delay, std::function<void()> fire) override
        {
            armed = delay;
            onFire = std::move(fire);
            time->armedDelays.push_back(delay);
        }
        void cancel() override { armed.reset(); }
        bool isActive() const override { return armed.has_value(); }
        void fire()
        {
            armed.reset();
            if (onFire)
                onFire();
        }
    };
    Timer* timer = nullptr;          // the latest made: the refresh timer
    std::vector<Timer*> made;        // in making order: the reconnect timer, then the refresh timer
    std::vector<milliseconds> armedDelays;

    ServiceTiming timing()
    {
        ServiceTiming t;
        t.now = [this] { return now; };
        t.sleep = [this](milliseconds d) -> QCoro::Task<void> {
            sleeps.push_back(d);
            now += d;
            if (Wakeup* hold = std::exchange(holdSleeps, nullptr))
                co_await hold->wait(std::chrono::seconds(60));
        };
        t.makeTimer = [this] {
            auto fresh = std::make_unique<Timer>();
            fresh->time = this;
            timer = fresh.get();
            made.push_back(fresh.get());
            return std::unique_ptr<OneShotTimer>(std::move(fresh));
        };
        return t;
    }
};
} // namespace tandrel::test
