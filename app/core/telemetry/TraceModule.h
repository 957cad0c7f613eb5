#pragma once

#include "core/config/AppConfig.h"
#include "core/telemetry/SpanProcessors.h"
#include "core/telemetry/Tracer.h"

#include <chrono>
#include <memory>

namespace tandrel {

// What the trace pipeline takes besides the configuration's endpoints.
struct TraceSettings {
    std::chrono::milliseconds exportTimeout{10000};
    BatchSpanProcessorOptions batch;
    SpanLimits limits;
};

// Assembles the trace pipeline from the configuration.
class TraceModule {
public:
    // Resource: service.name, then the configured resource attributes. Processors in order: the
    // console, one batch exporter per endpoint that has its auth string, then `spanValidation`
    // (skipped when null). The provider is registered process-wide.
    std::shared_ptr<TracerProvider> tracerProvider(const AppConfig& config, std::shared_ptr<SpanProcessor> spanValidation,
                                                   const TraceSettings& settings = {}) const;

    // The tracer "agent_tracer" of the provider.
    std::shared_ptr<Tracer> agentTracer(TracerProvider& provider) const;
};

} // namespace tandrel
