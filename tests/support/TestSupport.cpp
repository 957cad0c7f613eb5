/*
 * Test helpers for a bounded wait on the event loop, a short flush of queued events, and the build
 * and source folders. Each folder comes from its environment variable when that is set and not
 * empty, else from the compile-time default, else ".".
 */
#include "TestSupport.h"

#include <QDir>
#include <QThread>

#include <cstdlib>

namespace tandrel::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        // Each pass handles events for at most 10 ms and then sleeps 1 ms, so `done` is checked
        // again about every pass, and the limit can be passed by up to one pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processEvents()
{
    // Five passes let events posted by handlers in an earlier pass run too; longer chains stay
    // queued.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

static std::string envOr(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    // An empty value counts as unset and gives the fallback.
    return v && *v ? v : fallback;
}

std::string binDir()
{
#ifdef TANDREL_DEFAULT_BIN_DIR
    return envOr("TANDREL_BIN_DIR", TANDREL_DEFAULT_BIN_DIR);
#else
    return envOr("TANDREL_BIN_DIR", ".");
#endif
}

QString screenshotDir()
{
    const QString dir = QString::fromStdString(binDir()) + "/../screenshots";
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

std::string sourceDir()
{
#ifdef TANDREL_DEFAULT_SOURCE_DIR
    return envOr("TANDREL_SOURCE_DIR", TANDREL_DEFAULT_SOURCE_DIR);
#else
    return envOr("TANDREL_SOURCE_DIR", ".");
#endif
}

} // namespace tandrel::test
