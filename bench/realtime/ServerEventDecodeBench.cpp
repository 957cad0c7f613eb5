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

std::string deltaFrame(int i)
{
    return R"({"event_id":"event_)" + std::to_string(i)
           + R"(","type":"response.audio_transcript.delta","response_id":"resp_001","item_id":"item_002","output_index":0,"content_index":0,"delta":"Sure, setting)"
           + std::to_string(i) + R"("})";
}

std::string responseDoneFrame()
{
    Json output = Json::array();
    for (int i = 0; i < 4; ++i)
        output.push_back({{"id", "item_" + std::to_string(i)},
                          {"object", "realtime.item"},
                          {"type", "function_call"},
                          {"status", "completed"},
                          {"call_id", "call_" + std::to_string(i)},
                          {"name", "setTrackVolume"},
                          {"arguments", R"({"trackName":"Lead Vocal","volume":-6.5,"relative":false,"fade":"none"})"}});
    output.push_back({{"id", "item_9"},
                      {"object", "realtime.item"},
                      {"type", "message"},
                      {"status", "completed"},
                      {"role", "assistant"},
                      {"content", Json::array({{{"type", "audio"}, {"transcript", std::string(400, 'w')}}})}});
    const Json details = {{"cached_tokens", 1024},
                          {"text_tokens", 900},
                          {"audio_tokens", 300},
                          {"cached_tokens_details", {{"text_tokens", 1000}, {"audio_tokens", 24}}}};
    const Json frame = {{"event_id", "event_done"},
                        {"type", "response.done"},
                        {"response",
                         {{"id", "resp_001"},
                          {"object", "realtime.response"},
                          {"status", "completed"},
                          {"output", output},
                          {"usage",
                           {{"total_tokens", 1500},
                            {"input_tokens", 1200},
                            {"output_tokens", 300},
                            {"input_token_details", details},
                            {"output_token_details", details}}}}}};
    return frame.dump();
}

std::string sessionUpdatedFrame(std::size_t targetBytes)
{
    Json tools = Json::array();
    Json session = {{"id", "sess_001"},
                    {"object", "realtime.session"},
                    {"model", "gpt-realtime"},
                    {"modalities", {"text"}},
                    {"instructions", std::string(20000, 'i')},
                    {"voice", "alloy"},
                    {"turn_detection", {{"type", "semantic_vad"}, {"eagerness", "auto"}}},
                    {"tool_choice", "auto"},
                    {"temperature", 0.8},
                    {"max_response_output_tokens", "inf"}};
    for (int i = 0; session.dump().size() + tools.dump().size() < targetBytes; ++i) {
        Json properties = Json::object();
        for (int p = 0; p < 8; ++p)
            properties["argument" + std::to_string(p)] = {
                {"type", p % 2 ? "number" : "string"},
                {"description", "What the argument " + std::to_string(p) + " of this tool sets in the session"},
                {"enum", Json::array({"first", "second", "third"})}};
        tools.push_back({{"type", "function"},
                         {"name", "tool" + std::to_string(i)},
                         {"description", "Runs one operation on the open session and reports what it did."},
                         {"parameters", {{"type", "object"}, {"properties", properties}, {"required", {"argument0"}}}}});
    }
    session["tools"] = tools;
    return Json({{"event_id", "event_session"}, {"type", "session.updated"}, {"session", session}}).dump();
}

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
