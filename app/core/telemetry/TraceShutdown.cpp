#include "TraceShutdown.h"

#include "core/log/LogService.h"
#include "core/telemetry/Tracer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tandrel {

bool flushAndShutDown(TracerProvider& provider, std::chrono::milliseconds bound)
{
    provider.forceFlush();
    if (!provider.isIdle() && QCoreApplication::instance()) {
        // The exports finish on the loop: run it, looking every few milliseconds, up to the bound.
        QEventLoop loop;
        const QDeadlineTimer deadline(bound);
        QTimer check;
        check.setInterval(10);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (provider.isIdle() || deadline.hasExpired())
                loop.quit();
        });
        check.start();
        loop.exec();
    }
    const bool done = provider.isIdle();
    if (!done)
        LogService::w("Traces still unsent at exit are dropped");
    provider.shutdown();
    return done;
}

bool flushAndShutDownGlobalTraces(std::chrono::milliseconds bound)
{
    const auto provider = TracerProvider::global();
    return provider ? flushAndShutDown(*provider, bound) : true;
}

} // namespace tandrel
