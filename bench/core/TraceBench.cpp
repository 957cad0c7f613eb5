#include "core/telemetry/OtlpHttpSpanExporter.h"
#include "core/telemetry/SpanProcessors.h"
#include "core/telemetry/Tracer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tandrel;

// Takes every batch at once, so only the event loop's own share of a span is timed.
class NullExporter : public SpanExporter {
public:
    void exportSpans(std::vector<FinishedSpan>, std::function<void(ExportResult)> done) override { done(ExportResult::success); }
};

// A tool call's span as the agent tracer makes it: seven attributes at start, a result and an
// event at the end, the payload a function-call item's text form.
std::shared_ptr<Span> toolSpan(Tracer& tracer, const std::string& payload, const std::optional<SpanContext>& parent)
{
    auto span = tracer.startSpan("execute_tool runTrackAgent",
                                 {{"langfuse.trace.name", std::string("run_agent_tool")},
                                  {"gen_ai.operation.name", std::string("execute_tool")},
                                  {"gen_ai.agent.name", std::string("orchestrator")},
                                  {"gen_ai.tool.call.id", std::string("item_CdE2f0Qw8xY")},
                                  {"gen_ai.tool.type", std::string("function")},
                                  {"langfuse.observation.type", std::string("chain")},
                                  {"payload", payload}},
                                 SpanKind::client, parent);
    span->setAttribute("result", std::string(R"({"success":true,"message":"","data":["Muted Bass."]})"));
    span->addEvent("agent_tool_call_completed");
    return span;
}

const std::string kPayload =
    R"(OpenAiItem(id: item_CdE2f0Qw8xY, type: function_call, name: runTrackAgent, arguments: {"prompt":"mute the bass and the keys, then set the drums to -6 dB"}))";

// Start, attributes and end of one span on the event loop, with a batch processor behind.
void BM_SpanOnTheEventLoop(benchmark::State& state)
{
    BatchSpanProcessorOptions options;
    options.startTimer = false;
    auto processor = std::make_shared<BatchSpanProcessor>(std::make_shared<NullExporter>(), options);
    TracerProvider provider({{"service.name", std::string("tandrel")}}, {processor});
    auto tracer = provider.getTracer("agent_tracer");
    const auto root = tracer->startSpan("invoke_agent orchestrator");
    for (auto _ : state)
        toolSpan(*tracer, kPayload, root->context())->end();
}
BENCHMARK(BM_SpanOnTheEventLoop);

// The request body of a full batch (512 spans).
void BM_EncodeFullBatch(benchmark::State& state)
{
    TracerProvider provider({{"service.name", std::string("tandrel")}, {"deployment.environment", std::string("production")}}, {});
    auto tracer = provider.getTracer("agent_tracer");
    const auto root = tracer->startSpan("invoke_agent orchestrator");
    std::vector<FinishedSpan> batch;
    for (int i = 0; i < state.range(0); ++i) {
        auto span = toolSpan(*tracer, kPayload, root->context());
        span->end();
        batch.push_back(span->data());
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto body = encodeExportTraceRequest(batch);
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullBatch)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
