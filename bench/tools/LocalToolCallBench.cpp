// One local tool call (mute a track) through the executor of wrapLocalToolCall on the DAW
// simulator with 100 tracks and 1,000 clips: readiness check, the tool, the session pass entries
// and the snapshot. Reports time and DAW requests per call. A second series runs the same call on
// a facade that answers at once with the same tracks and clips: the executor's own share,
// without the simulator's work or the transfer.

#include "agents/sessionpass/SessionPassImpl.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "daw/fakes/RecordingDAWFacade.h"
#include "protools/facade/ProToolsFacade.h"

#include "support/SimulatedProTools.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tandrel;

bench::SimulatedProTools& setup()
{
    // A session of 100 tracks and 1,000 clips.
    static bench::SimulatedProTools* s = [] {
        auto made = bench::startSimulatedProTools(TANDREL_PTSL_LIBRARY_FILE);
        made->createSession();
        made->runScript("dawsim.generate", {"100", "1000"});
        return made.release();
    }();
    return *s;
}

tools::LocalToolFunction muteTool()
{
    return {"muteTracks", [](Json arguments, std::optional<agents::SessionMemory>, std::shared_ptr<DAWFacade> facade) {
                return tools::runStandardTool(
                    "muteTracks",
                    Json{{"operationType", "track"},
                         {"action", "update"},
                         {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                    std::move(arguments), std::move(facade));
            }};
}

// The session pass collects every call's entries; a fresh one per call keeps it from growing.
void freshPass()
{
    agents::SessionPassImpl::resetInstance();
}

void BM_LocalToolCallOnSimulator(benchmark::State& state)
{
    auto& s = setup();
    const auto tracks = QCoro::waitFor(s.facade->getTracks({}));
    const auto trackName = tracks.result().value().front().name;
    const auto executor = tools::wrapLocalToolCall(muteTool(), s.facade);
    const Json arguments{{"trackNames", {trackName}}};

    const auto logged = s.sim->requestLog().size();
    std::size_t calls = 0;
    for (auto _ : state) {
        freshPass();
        const auto result = QCoro::waitFor(executor(arguments, std::nullopt));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
        ++calls;
    }
    if (calls > 0)
        state.counters["daw_requests_per_call"]
            = static_cast<double>(s.sim->requestLog().size() - logged) / static_cast<double>(calls);
}
BENCHMARK(BM_LocalToolCallOnSimulator)->Unit(benchmark::kMillisecond);

void BM_LocalToolCallOwnShare(benchmark::State& state)
{
    auto& s = setup();
    auto tracks = QCoro::waitFor(s.facade->getTracks({})).result().value();
    auto clips = QCoro::waitFor(s.facade->getClipList(std::nullopt, std::nullopt, {})).result().value();
    if (tracks.size() != 100 || clips.size() != 1000) {
        state.SkipWithError("the simulator's session is not 100 tracks and 1,000 clips");
        return;
    }
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    fake->always("getTracks", test::FakeAnswer::withValue(tracks));
    fake->always("getClipList", test::FakeAnswer::withValue(clips));
    fake->always("getSessionName", test::FakeAnswer::withValue(std::string("Bench Song")));
    const auto executor = tools::wrapLocalToolCall(muteTool(), fake);
    const Json arguments{{"trackNames", {tracks.front().name}}};

    for (auto _ : state) {
        fake->clearCalls();
        freshPass();
        const auto result = QCoro::waitFor(executor(arguments, std::nullopt));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
    }
    state.counters["facade_calls_per_call"] = static_cast<double>(fake->calls().size());
}
BENCHMARK(BM_LocalToolCallOwnShare)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The two parts of the own share that grow with the session: the snapshot on the answering
// facade, and the snapshot's JSON form that goes into the session pass.
void BM_OwnShareSnapshotParts(benchmark::State& state)
{
    auto& s = setup();
    auto tracks = QCoro::waitFor(s.facade->getTracks({})).result().value();
    auto clips = QCoro::waitFor(s.facade->getClipList(std::nullopt, std::nullopt, {})).result().value();
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    fake->always("getTracks", test::FakeAnswer::withValue(tracks));
    fake->always("getClipList", test::FakeAnswer::withValue(clips));
    const bool jsonOnly = state.range(0) == 1;
    const auto snapshot = QCoro::waitFor(tools::LocalCommandTool::snapshot(fake));
    for (auto _ : state) {
        if (jsonOnly) {
            auto json = snapshot.toJson();
            benchmark::DoNotOptimize(json);
        } else {
            fake->clearCalls();
            auto built = QCoro::waitFor(tools::LocalCommandTool::snapshot(fake));
            benchmark::DoNotOptimize(built);
        }
    }
}
BENCHMARK(BM_OwnShareSnapshotParts)->Arg(0)->Arg(1)->ArgName("json_only")->Unit(benchmark::kMillisecond);

} // namespace
