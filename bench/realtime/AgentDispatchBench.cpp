#include "RealtimeBenchFrames.h"

#include "realtime/agent/BaseAgent.h"
#include "realtime/connector/FakeAgentConnector.h"
#include "support/agents/AgentHookDoubles.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A received frame's whole road inside the agent: decode, dispatch through handleServerMessage
// and the base handler's work (usage recording, function calls, the response request). The
// hooks are in-memory doubles, so what is timed is the agent. Targets as for decoding alone: at
// least 100,000 small events per second on one core, a 100 KB session.updated under 2 ms.

namespace {

using namespace tandrel;
using tandrel::bench::deltaFrame;
using tandrel::bench::responseDoneFrame;
using tandrel::bench::sessionUpdatedFrame;

class BenchAgent : public realtime::BaseAgent {
public:
    BenchAgent(std::unique_ptr<realtime::AgentConnector> connector, test::AgentHookDoubles& hooks)
        : BaseAgent(std::move(connector), hooks.controller, hooks.costs, hooks.sessionPass, hooks.tracer,
                    &hooks.sessionUsage)
    {
    }
    std::string agentType() const override { return "BenchAgent"; }

protected:
    QCoro::Task<Json> getSessionUpdateMessage() override { co_return Json::object(); }
    QCoro::Task<void> registerTools() override { co_return; }
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem, std::optional<OpenAiUsage>) override { co_return; }
};

// One agent over an open in-memory transport, with what it records emptied now and then.
struct Conversation {
    Conversation()
    {
        auto transport = std::make_unique<realtime::test::FakeAgentConnector>();
        connector = transport.get();
        agent = std::make_unique<BenchAgent>(std::move(transport), hooks);
        // The fake connects without waiting.
        auto connecting = connector->connect("wss://127.0.0.1:9/v1/realtime", "gpt-realtime", "ek_bench");
        if (!connecting.isReady())
            throw std::logic_error("the in-memory transport suspended while connecting");
    }

    void handle(const std::string& frame)
    {
        auto task = agent->handleServerMessage(frame);
        // The doubles never suspend, so the whole handling has run by now.
        if (!task.isReady())
            throw std::logic_error("a handler suspended");
        if (++handled % 1024 == 0)
            forget();
    }

    void forget()
    {
        connector->sent.clear();
        hooks.costs.reports.clear();
        hooks.sessionUsage.saved.clear();
        hooks.sessionPass.entries.clear();
    }

    test::AgentHookDoubles hooks;
    realtime::test::FakeAgentConnector* connector = nullptr;
    std::unique_ptr<BenchAgent> agent;
    std::size_t handled = 0;
};

std::string textDeltaFrame(int i)
{
    return R"({"event_id":"event_t)" + std::to_string(i)
           + R"(","type":"response.text.delta","response_id":"resp_001","item_id":"item_002","output_index":0,"content_index":0,"delta":"Setting the )"
           + std::to_string(i) + R"("})";
}

std::string argumentsDeltaFrame(int i)
{
    return R"({"event_id":"event_a)" + std::to_string(i)
           + R"(","type":"response.function_call_arguments.delta","response_id":"resp_001","item_id":"item_003","output_index":1,"call_id":"call_1","delta":"{\"vol)"
           + std::to_string(i) + R"("})";
}

// Ignored, logged and argument deltas in turn: the small events of a spoken turn.
std::vector<std::string> smallFrames()
{
    std::vector<std::string> frames;
    for (int i = 0; i < 64; ++i) {
        frames.push_back(deltaFrame(i));
        frames.push_back(textDeltaFrame(i));
        frames.push_back(argumentsDeltaFrame(i));
    }
    return frames;
}

void BM_DispatchSmallDeltas(benchmark::State& state)
{
    Conversation conversation;
    const auto frames = smallFrames();
    std::size_t i = 0;
    for (auto _ : state)
        conversation.handle(frames[i++ % frames.size()]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchSmallDeltas);

// Four function calls with usage: usage saved and priced, four calls handed on, one request.
void BM_DispatchResponseDone2KB(benchmark::State& state)
{
    Conversation conversation;
    const std::string frame = responseDoneFrame();
    state.SetLabel(std::to_string(frame.size()) + " bytes");
    for (auto _ : state)
        conversation.handle(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchResponseDone2KB)->Unit(benchmark::kMicrosecond);

void BM_DispatchSessionUpdated100KB(benchmark::State& state)
{
    Conversation conversation;
    const std::string frame = sessionUpdatedFrame(100 * 1024);
    state.SetLabel(std::to_string(frame.size()) + " bytes");
    for (auto _ : state)
        conversation.handle(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchSessionUpdated100KB)->Unit(benchmark::kMillisecond);

// A turn's stream: 200 small deltas and one response.done.
void BM_DispatchTurnMix(benchmark::State& state)
{
    Conversation conversation;
    auto frames = smallFrames();
    frames.resize(200 < frames.size() ? 200 : frames.size());
    frames.push_back(responseDoneFrame());
    for (auto _ : state)
        for (const auto& frame : frames)
            conversation.handle(frame);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}
BENCHMARK(BM_DispatchTurnMix)->Unit(benchmark::kMicrosecond);

} // namespace
