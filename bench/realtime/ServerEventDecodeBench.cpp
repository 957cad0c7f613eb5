#include "RealtimeBenchFrames.h"

#include "realtime/events/ServerEvents.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Decode and dispatch of the frames a conversation sees: many small deltas, a response.done of
// about 2 KB per turn and, now and then, a session.updated of about 100 KB (instructions and
// tool schemas). Targets: at least 100,000 small events per second on one core, and a 100 KB
// event in under 2 ms.

namespace {

using tandrel::Json;
using tandrel::OpenAiMessageServer;
using tandrel::bench::deltaFrame;
using tandrel::bench::responseDoneFrame;
using tandrel::bench::sessionUpdatedFrame;

// What a handler would do with the event: look at its class and touch a field.
std::size_t dispatch(const OpenAiMessageServer& event)
{
    return event.visit([](const auto& e) { return e.type.size() + (e.eventId ? e.eventId->size() : 0); });
}

void BM_SmallDelta(benchmark::State& state)
{
    std::vector<std::string> frames;
    for (int i = 0; i < 64; ++i)
        frames.push_back(deltaFrame(i));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatch(tandrel::decodeServerFrame(frames[i++ % frames.size()])));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallDelta);

void BM_ResponseDone2KB(benchmark::State& state)
{
    const std::string frame = responseDoneFrame();
    state.SetLabel(std::to_string(frame.size()) + " bytes");
    for (auto _ : state) {
        const auto event = tandrel::decodeServerFrame(frame);
        std::size_t calls = 0;
        for (const auto& item : event.as<tandrel::OpenAiMessageServerResponseDone>()->functionCalls())
            calls += item.name->size();
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_ResponseDone2KB)->Unit(benchmark::kMicrosecond);

void BM_SessionUpdated100KB(benchmark::State& state)
{
    const std::string frame = sessionUpdatedFrame(100 * 1024);
    state.SetLabel(std::to_string(frame.size()) + " bytes");
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatch(tandrel::decodeServerFrame(frame)));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_SessionUpdated100KB)->Unit(benchmark::kMillisecond);

// A turn's stream: 200 deltas and one response.done.
void BM_TurnMix(benchmark::State& state)
{
    std::vector<std::string> frames;
    for (int i = 0; i < 200; ++i)
        frames.push_back(deltaFrame(i));
    frames.push_back(responseDoneFrame());
    for (auto _ : state)
        for (const auto& frame : frames)
            benchmark::DoNotOptimize(dispatch(tandrel::decodeServerFrame(frame)));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}
BENCHMARK(BM_TurnMix)->Unit(benchmark::kMicrosecond);

// A frame whose rate-limit entry has that many members: the time per member ("per_member", in
// seconds) stays flat from 1,000 to 200,000.
void BM_ManyMemberFrame(benchmark::State& state)
{
    std::string frame = R"({"type":"rate_limits.updated","rate_limits":[{"name":"tokens")";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        frame += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    frame += "}]}";
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatch(tandrel::decodeServerFrame(frame)));
    state.counters["per_member"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyMemberFrame)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// The stock parser alone on the same 100 KB frame: the floor that decoding is measured against.
void BM_StockParse100KB(benchmark::State& state)
{
    const std::string frame = sessionUpdatedFrame(100 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(tandrel::json::parse(frame));
}
BENCHMARK(BM_StockParse100KB)->Unit(benchmark::kMillisecond);

} // namespace


BENCHMARK_MAIN();
