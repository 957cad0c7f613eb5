// One typed turn: session state, the main agent's runTrackAgent call, the track agent's tool on a
// DAW that answers at once (100 tracks), and both answers. The DAW takes no time here, so the
// figure is the agent machinery with the loopback transport (target: under 20 ms).

#include "AssistantHarness.h"

#include "daw/fakes/RecordingDAWFacade.h"
#include "fakerealtime/FakeRealtime.h"

#include "core/paths/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tandrel;
using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::ScriptedResponse;
using namespace std::chrono_literals;

// Runs the Qt event loop in slices of at most 5 ms until `done` returns true, and returns false
// once 10 s have passed. Because `done` is checked before each slice, a condition that is already
// true returns at once without processing any events.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int outputsFor(const FakeRealtime& peer, const std::string& callId)
{
    int count = 0;
    for (const auto& event : peer.events()) {
        if (event.type != "conversation.item.create")
            continue;
        const auto json = fakerealtime::Json::parse(event.text);
        if (json["item"]["type"] == "function_call_output" && json["item"]["call_id"] == callId)
            ++count;
    }
    return count;
}

void BM_TypedTurnThroughTheTrackAgent(benchmark::State& state)
{
    QTemporaryDir home;
    AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
    agents::SessionPassImpl::resetInstance();
    auto facade = std::make_shared<test::RecordingDAWFacade>();
    std::vector<Track> tracks;
    for (int i = 0; i < 100; ++i) {
        Track track;
        track.id = "t" + std::to_string(i);
        track.name = "Track " + std::to_string(i);
        tracks.push_back(track);
    }
    // Every getTracks call on the fake DAW answers with these 100 tracks.
    facade->always("getTracks", test::FakeAnswer::withValue(tracks));

    FakeRealtime voice;
    FakeRealtime trackPeer;
    FakeRealtime others;
    test::Assistant a(facade, trackPeer.url(), others.url(), voice.url(), 10000ms);
    // The voice peer's first two scripted responses are a transferAgents call to yoxAgent, then a
    // text greeting.
    voice.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"hello", "transferAgents", R"({"destination_agent":"yoxAgent"})"}}},
         ScriptedResponse{.text = "How can I assist you today"}});
    QCoro::waitFor(a.orchestrator->connect(test::kSecret, true));
    // The loop does not start unless every sub-agent connects within 10 s.
    if (!spinUntil([&] { return a.allSubAgentsConnected(); })) {
        state.SkipWithError("the sub-agents did not connect");
        return;
    }

    int turn = 0;
    for (auto _ : state) {
        // Each turn gets its own call id, so outputsFor counts only this turn's output and ignores
        // earlier ones.
        const std::string callId = "turn_" + std::to_string(++turn);
        voice.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{callId, "runTrackAgent", R"({"prompt":"mute"})"}}},
                               ScriptedResponse{.text = "Muted."}});
        // The track peer answers with a muteTracks call followed by two texts.
        trackPeer.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"m" + callId, "muteTracks", R"({"trackNames":["Track 1"]})"}}},
             ScriptedResponse{.text = "Muted Track 1."}, ScriptedResponse{.text = "Done."}});
        a.repository.sendMessage("mute track one");
        // A turn ends only when both hold: exactly one output for this call id has reached the
        // voice peer, and the controller is no longer sending typed messages. Checking the output
        // alone could end the iteration while the typed message is still being sent.
        if (!spinUntil([&] { return outputsFor(voice, callId) == 1 && !a.orchestratorController->isSendingTypedMessages(); })) {
            state.SkipWithError("the turn did not finish");
            break;
        }
    }
    QCoro::waitFor(a.orchestrator->disconnect());
    // Waits until no sub-agent is connected before teardown. The result is ignored here.
    spinUntil([&] { return !a.anySubAgentConnected(); });
}
// Fixed at 30 iterations.
BENCHMARK(BM_TypedTurnThroughTheTrackAgent)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
