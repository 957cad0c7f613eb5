#pragma once

// What the tests under a real window manager share with their main (WindowUnderXMain.cpp).

#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <string>

namespace tandrel::test {

// The test program started again as another application ("--other-application"): a plain
// window the tests turn the focus to.
class OtherApplication {
public:
    ~OtherApplication() { close(); }

    // Starts it the first time, then gives it the focus.
    void activate()
    {
        if (m_process.state() == QProcess::NotRunning) {
            m_process.start(QCoreApplication::applicationFilePath(), {"--other-application"});
            ASSERT_TRUE(m_process.waitForStarted(5000));
            ASSERT_TRUE(waitUntil([&] {
                m_windowId = desktop->xdotool({"search", "--name", "^Other application$"});
                return !m_windowId.isEmpty();
            }));
        }
        desktop->xdotool({"windowactivate", "--sync", m_windowId.split('\n').first()});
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

} // namespace tandrel::test
