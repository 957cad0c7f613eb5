#pragma once

#include "support/TestSupport.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <algorithm>

namespace tandrel::test {

// Drives every Qt Quick animation of the thread by hand: time moves only when the test steps it,
// so what a view shows after 80 or 300 ms is exact and the same on every run.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations()
    {
        install();
        // A moving animation always runs, so the driver is never stopped and restarted, and Qt
        // never skips over a time when only pauses run with a wall-clock timer: the clock stays
        // one continuous line of steps.
        m_keepAlive.setStartValue(0.0);
        m_keepAlive.setEndValue(1.0);
        m_keepAlive.setDuration(1000);
        m_keepAlive.setLoopCount(-1);
        m_keepAlive.start();
    }
    ~SteppedAnimations() override
    {
        m_keepAlive.stop();
        uninstall();
    }

    qint64 elapsed() const override { return m_elapsed; }
    void advance() override { advanceAnimation(); }

    // Lets started animations register, then moves the clock in steps of at most one frame.
    void step(int milliseconds, int frame = 10)
    {
        processEvents();
        while (milliseconds > 0) {
            const int now = std::min(frame, milliseconds);
            m_elapsed += now;
            milliseconds -= now;
            advanceAnimation();
            processEvents();
        }
    }

    // Moves the clock once and runs the animations, nothing else: for timing a frame's share.
    void tick(int milliseconds)
    {
        m_elapsed += milliseconds;
        advanceAnimation();
    }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keepAlive;
};

} // namespace tandrel::test
