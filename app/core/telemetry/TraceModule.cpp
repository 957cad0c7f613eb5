/*
 * Builds the process's tracer provider from the app configuration and registers it globally. The
 * resource names the service and adds the configured attributes. Processors are a console
 * exporter, a batch OTLP/HTTP exporter for each of the two endpoints, and an optional validation
 * processor. agentTracer then hands out a tracer from a given provider.
 */
#include "TraceModule.h"

#include "core/telemetry/Exporters.h"
#include "core/telemetry/OtlpHttpSpanExporter.h"

namespace tandrel {

namespace {

std::shared_ptr<SpanProcessor> endpointProcessor(const std::optional<std::string>& url,
                                                 const std::optional<std::string>& authString,
                                                 const TraceSettings& settings)
{
    // An endpoint counts only when both its URL and its auth string are set; if either is missing
    // the result is null and the caller adds nothing.
    if (!url || !authString)
        return nullptr;
    auto exporter = std::make_shared<OtlpHttpSpanExporter>(OtlpHttpExporterOptions{*url, *authString, settings.exportTimeout});
    return std::make_shared<BatchSpanProcessor>(std::move(exporter), settings.batch);
}

} // namespace

std::shared_ptr<TracerProvider> TraceModule::tracerProvider(const AppConfig& config,
                                                            std::shared_ptr<SpanProcessor> spanValidation,
                                                            const TraceSettings& settings) const
{
    SpanAttributes resource{{"service.name", config.grafanaServiceName}};
    for (const auto& [key, value] : config.grafanaResourceAttributes)
        resource.emplace_back(key, value);

    std::vector<std::shared_ptr<SpanProcessor>> processors;
    // The console processor is always first, so spans are printed even when no endpoint is
    // configured.
    processors.push_back(std::make_shared<SimpleSpanProcessor>(std::make_shared<ConsoleSpanExporter>()));
    if (auto p = endpointProcessor(config.otelExportUrl, config.otelAuthString, settings))
        processors.push_back(std::move(p));
    if (auto p = endpointProcessor(config.grafanaUrl, config.grafanaAuthString, settings))
        processors.push_back(std::move(p));
    if (spanValidation)
        processors.push_back(std::move(spanValidation));

    auto provider = std::make_shared<TracerProvider>(std::move(resource), std::move(processors), settings.limits);
    // Registration replaces any provider set before; the returned pointer and the global slot
    // share ownership.
    TracerProvider::setGlobal(provider);
    return provider;
}

std::shared_ptr<Tracer> TraceModule::agentTracer(TracerProvider& provider) const
{
    return provider.getTracer("agent_tracer");
}

} // namespace tandrel
