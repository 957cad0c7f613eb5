#pragma once

#include "core/telemetry/SpanData.h"

#include <functional>
#include <vector>

namespace tandrel {

enum class ExportResult { success, failure };

// Sends finished spans somewhere. exportSpans returns without waiting on the network and calls
// `done` exactly once (possibly before it returns); a processor never has two calls running.
class SpanExporter {
public:
    virtual ~SpanExporter() = default;
    virtual void exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done) = 0;
    // Drops what is in flight; later exports fail at once.
    virtual void shutdown() {}
};

} // namespace tandrel
