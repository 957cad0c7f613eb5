#pragma once

// What the tests under a real window manager share with their main (WindowUnderXMain.cpp).

#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace tandrel::test {

// The test program started again as another application ("--other-application"): a plain
// window the tests turn the focus to.
class OtherApplication {
public:
    ~OtherApplication() { close(); }

    // Starts it and waits until its window is shown and has taken the focus it asks for, so
    // nothing of its start-up reaches the focus after the test has begun.
    void start()
    {
        if (m_process.state() != QProcess::NotRunning)
            return;
        m_process.start(QCoreApplication::applicationFilePath(), {"--other-application"});
        ASSERT_TRUE(m_process.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] {
            m_windowId = desktop->xdotool({"search", "--onlyvisible", "--name", "^Other application$"}).split('\n').first();
            return !m_windowId.isEmpty();
        }));
        ASSERT_TRUE(waitUntil([&] { return desktop->xdotool({"getactivewindow"}) == m_windowId; }));
    }

    // Gives it the focus, starting it the first time.
    void activate()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        desktop->xdotool({"windowactivate", "--sync", m_windowId});
    }

    void close()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QProcess m_process;
    QString m_windowId;
};

// Lets what the window's start and its first focus gain switched run out: waits until no effect
// comes over a pause with the window in desktop mode. Fails, rather than waiting for ever, when
// it does not come to rest there.
inline void settleInDesktopMode(const std::function<std::size_t()>& effectCount, const std::function<bool()>& isMini)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::size_t seen = 0;
    do {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the window did not come to rest in desktop mode (mini: " << isMini() << ")";
        seen = effectCount();
        QTest::qWait(600);
    } while (effectCount() != seen || isMini());
}

} // namespace tandrel::test
