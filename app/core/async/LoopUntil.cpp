/*
 * Spins a nested event loop, checking the condition every 10 ms until it holds or the deadline
 * passes.
 */
#include "LoopUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tandrel {

bool runLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    if (done() || !QCoreApplication::instance())
        return done();
    QEventLoop loop;
    const QDeadlineTimer deadline(bound);
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    // The condition is asked again, so the result is right even when the deadline ended the loop.
    return done();
}

} // namespace tandrel
