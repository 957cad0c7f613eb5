/*
 * Drains a tracer provider before exit: flush, run the event loop until every processor is idle or
 * the bound passes, then shut down either way.
 */
#include "TraceShutdown.h"

#include "core/async/LoopUntil.h"
#include "core/log/LogService.h"
#include "core/telemetry/Tracer.h"

namespace tandrel {

bool flushAndShutDown(TracerProvider& provider, std::chrono::milliseconds bound)
{
    provider.forceFlush();
    // The exports finish on the loop.
    runLoopUntil([&] { return provider.isIdle(); }, bound);
    // Checked again because the loop may have stopped on the bound rather than the condition.
    const bool done = provider.isIdle();
    if (!done)
        LogService::w("Traces still unsent at exit are dropped");
    provider.shutdown();
    return done;
}

bool flushAndShutDownGlobalTraces(std::chrono::milliseconds bound)
{
    const auto provider = TracerProvider::global();
    // No global provider means nothing to send, which counts as success.
    return provider ? flushAndShutDown(*provider, bound) : true;
}

} // namespace tandrel
