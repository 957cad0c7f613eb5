// Three domain tools (setTrackVolume, createTrack, setLoop) through their agents' executors.
//
// On a recording facade that answers at once: the toolset's own part, from the arguments through
// the command to the result. The snapshot after the call is switched off, and the readiness check
// is timed on its own (BM_ReadinessOnly) so it can be taken apart from the tool's time.
// On the DAW simulator: the DAW requests (PTSL requests and scripts) each call sends, readiness
// check included, snapshot off.

#include "agents/sessionpass/SessionPassImpl.h"
#include "tools/configs/DomainAgentConfigs.h"
#include "tools/local/LocalCommandTool.h"

#include "core/assets/AssetBundleImpl.h"
#include "core/paths/AppPaths.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "protools/facade/ProToolsFacade.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include "support/SimulatedProTools.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace tandrel;

// Points the application folders at a fresh temporary directory, creates the preset folder under
// its Documents, and swaps the post-call snapshot service for one that answers with an empty
// session state.
struct Home {
    QTemporaryDir folder;
    Home()
    {
        AppPaths::setOverrides({.home = folder.path().toStdString(), .documents = folder.path().toStdString() + "/Documents"});
        std::filesystem::create_directories(folder.path().toStdString() + "/Documents/Pro Tools/Track Presets/Tandrel");
        // The snapshot coroutine returns an empty agents::SessionState at once, so no facade calls
        // are made for it.
        tools::LocalCommandTool::setServices(
            {.snapshot = [](std::shared_ptr<DAWFacade>) -> QCoro::Task<agents::SessionState> { co_return {}; }});
    }
};

Home& home()
{
    // Built once, on the first call, and never destroyed, so the temporary folder and the path
    // overrides last for the whole run rather than being removed at exit.
    static Home* h = new Home;
    return *h;
}

struct Case {
    const char* agent;
    const char* tool;
    Json arguments;
};

const Case& caseOf(std::int64_t index)
{
    // The three entries match the indices 0 to 2 that DenseRange(0, 2) passes to both tool
    // benchmarks.
    static const Case cases[] = {
        {"track", "setTrackVolume", Json{{"name", "Bass"}, {"type", "audio"}, {"volume", -3}, {"absolute", true}}},
        {"track", "createTrack",
         Json{{"tracks",
               {{{"name", "Vox"},
                 {"type", "audio"},
                 {"format", "mono"},
                 {"timebase", "samples"},
                 {"preset", {{"sound", "none"}, {"soundSubtype", "default"}, {"adjective", "default"}}}}}}}},
        {"navigation", "setLoop",
         Json{{"startLocation", {{"position", "2|1|000"}, {"type", "barsBeats"}}},
              {"endLocation", {{"position", "4|1|000"}, {"type", "barsBeats"}}}}},
    };
    return cases[index];
}

agents::ToolExecutor executorFor(const Case& c, std::shared_ptr<DAWFacade> facade)
{
    // Any agent other than "track" takes the navigation module; for example, entry 2
    // ("navigation", "setLoop") builds the navigation agent.
    const auto config = std::string(c.agent) == "track" ? tools::TrackAgentConfigModule::create(nullptr, facade)
                                                        : tools::NavigationAgentModule::createNavigationAgent(facade);
    return config.toolExecutors().at(c.tool);
}

void BM_ToolsetPartOnRecordingFacade(benchmark::State& state)
{
    home();
    const auto& c = caseOf(state.range(0));
    state.SetLabel(c.tool);
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    Track bass;
    bass.name = "Bass";
    bass.type = TrackType::audio;
    // One audio track named Bass is on record, so setTrackVolume with name "Bass" finds its
    // target.
    fake->always("getTracks", test::FakeAnswer::withValue(std::vector<Track>{bass}));
    // The readiness check made before each tool succeeds.
    fake->always("isHostReady", test::FakeAnswer::withValue(true));
    const auto executor = executorFor(c, fake);
    for (auto _ : state) {
        // Clearing at the start of each iteration leaves only the last call's facade calls for the
        // counter after the loop.
        fake->clearCalls();
        // Each call starts from a reset session pass instance instead of the state the previous
        // call left.
        agents::SessionPassImpl::resetInstance();
        // waitFor blocks until the executor's coroutine has finished, so each timed iteration
        // covers one whole tool call.
        const auto result = QCoro::waitFor(executor(c.arguments, std::nullopt));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
    }
    // Because the log is cleared before every call, its size here is the number of facade calls
    // one call makes.
    state.counters["facade_calls_per_call"] = static_cast<double>(fake->calls().size());
}
BENCHMARK(BM_ToolsetPartOnRecordingFacade)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The readiness check every executor makes before the tool, on the same facade.
void BM_ReadinessOnly(benchmark::State& state)
{
    home();
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    fake->always("isHostReady", test::FakeAnswer::withValue(true));
    for (auto _ : state) {
        fake->clearCalls();
        auto result = QCoro::waitFor(tools::LocalCommandTool::isHostReady(fake));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadinessOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

bench::SimulatedProTools& simulator()
{
    static bench::SimulatedProTools* s = [] {
        // Scripts go to the simulator through the osascript stand-in.
        const char* path = std::getenv("PATH");
        ::setenv("PATH", (std::string(TANDREL_BENCH_BIN_DIR) + "/fakebin:" + (path ? path : "")).c_str(), 1);
        ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(std::string(TANDREL_BENCH_BIN_DIR) + "/assets"));
        auto made = bench::startSimulatedProTools(TANDREL_PTSL_LIBRARY_FILE);
        made->createSession();
        // The session starts with a track named Bass, the one the setTrackVolume case addresses.
        made->runScript("dawsim.load", {R"({"tracks": [{"name": "Bass"}]})"});
        // Released and never deleted, so the simulator stays up for every benchmark that uses it.
        return made.release();
    }();
    return *s;
}

void BM_ToolCallOnSimulator(benchmark::State& state)
{
    home();
    auto& s = simulator();
    const auto& c = caseOf(state.range(0));
    state.SetLabel(c.tool);
    const auto executor = executorFor(c, s.facade);
    // The log sizes are taken before the loop, so only requests sent by timed calls are counted.
    const auto requests = s.sim->requestLog().size();
    const auto scripts = s.sim->scriptLog().size();
    std::size_t calls = 0;
    for (auto _ : state) {
        agents::SessionPassImpl::resetInstance();
        const auto result = QCoro::waitFor(executor(c.arguments, std::nullopt));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
        ++calls;
    }
    if (calls > 0) {
        // For example, with 20 calls, a request log growing from 10 to 70 and a script log from 2
        // to 22 give 80 sent, so 4 per call.
        const auto sent = (s.sim->requestLog().size() - requests) + (s.sim->scriptLog().size() - scripts);
        state.counters["daw_requests_per_call"] = static_cast<double>(sent) / static_cast<double>(calls);
    }
}
// A fixed 20 iterations for each case.
BENCHMARK(BM_ToolCallOnSimulator)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
