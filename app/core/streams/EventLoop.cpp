/*
 * Queues a callable to run later on the application object's thread through a queued invocation,
 * passing any exception it throws to reportUncaughtError; without an application the callable is
 * dropped.
 */
#include "EventLoop.h"

#include "core/async/UncaughtErrors.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tandrel {

void postToEventLoop(std::function<void()> work)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return; // no loop: nothing will ever run it
    QMetaObject::invokeMethod(
        app,
        [work = std::move(work)] {
            try {
                work();
            } catch (...) {
                reportUncaughtError(std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

} // namespace tandrel
