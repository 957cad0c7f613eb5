// The exportMix tool function: its own part (arguments read, preparatory commands, the export
// map through the factory, the result) on a facade that answers at once, and the whole call on
// the DAW simulator with the DAW requests and scripts it takes. The executor's readiness check
// and snapshot are left out of both: LocalToolCallBench measures those.

#include "tools/common/ToolsetSupport.h"
#include "tools/importexport/ImportExportToolset.h"
#include "tools/local/LocalCommandTool.h"

#include "daw/fakes/RecordingDAWFacade.h"
#include "protools/facade/ProToolsFacade.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslMessages.h"

#include "core/assets/AssetBundleImpl.h"
#include "protools/runner/ProToolsCommandRunner.h"
#include "dawsim/DawSimProcess.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tandrel;

const tools::LocalToolFunction& exportMix()
{
    // Looks the tool up by name in the import/export toolset and hands back a reference to it,
    // without making a copy.
    return tools::functionNamed(tools::importExportToolFunctions(), "exportMix");
}

void BM_ExportMixToolsetPart(benchmark::State& state)
{
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    // The facade answers at once, so the timing covers only the tool's own work.
    fake->always("getMonitorOutputPath", test::FakeAnswer::withValue(std::string("Out 1-2")));
    const Json arguments{{"name", "Final"}, {"rationale", "bounce it"}};
    const auto& tool = exportMix();
    for (auto _ : state) {
        // Cleared on every pass, so after the loop calls() holds a single call's facade traffic,
        // which the counter below reports.
        fake->clearCalls();
        // Runs the tool's coroutine to completion with no session memory, as the executor would
        // without a session.
        const auto result = QCoro::waitFor(tool.function(arguments, std::nullopt, fake));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
    }
    state.counters["facade_calls_per_call"] = static_cast<double>(fake->calls().size());
}
// Nine repetitions, reporting only their aggregates: mean, median and spread.
BENCHMARK(BM_ExportMixToolsetPart)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

struct SimSetup {
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<dawsim::DawSimProcess> sim;
    std::shared_ptr<ProToolsFacade> facade;
};

SimSetup& simSetup()
{
    // Built once on first use and never deleted, so the simulator and the PTSL bridge last for the
    // whole program and are shared by every run of the simulator benchmark.
    static SimSetup* s = [] {
        auto* made = new SimSetup;
        made->files = std::make_unique<QTemporaryDir>();
        ::setenv("TANDREL_DAWSIM_FILES_ROOT", made->files->path().toStdString().c_str(), 1);
        const char* overridePath = std::getenv("TANDREL_PTSL_LIBRARY");
        // An explicit TANDREL_PTSL_LIBRARY wins; the built-in library is used only when the
        // variable is unset or empty.
        if (!overridePath || !*overridePath)
            ::setenv("TANDREL_PTSL_LIBRARY", TANDREL_PTSL_LIBRARY_FILE, 1);
        // The song selection is a script: the simulator's stand-in osascript and the script assets.
        const std::string bin = TANDREL_BENCH_BIN_DIR;
        const char* path = std::getenv("PATH");
        ::setenv("PATH", (bin + "/fakebin:" + (path ? path : "")).c_str(), 1);
        ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(bin + "/assets"));
        made->sim = std::make_unique<dawsim::DawSimProcess>();
        made->sim->exportAddress();
        // Initialised after exportAddress, so the bridge can find the simulator's address.
        if (!ptsl::PTSL::instance().init())
            throw std::runtime_error("the ptsl library did not initialise");
        made->facade = std::make_shared<ProToolsFacade>(nullptr);
        auto body = ptsl::CreateSessionRequestBody::create("Bench Mix", ptsl::FileType::FT_AIFF,
                                                           ptsl::SampleRate::SR_44100,
                                                           made->files->path().toStdString() + "/Sessions",
                                                           ptsl::BitDepth::Bit24);
        const auto created = ptsl::PTSL::instance().sendRequest(0, ptsl::toIndentedJson(body));
        if (created.status != ptsl::CommandStatusType::Completed)
            throw std::runtime_error("the simulator did not create the session: " + created.responseErrorJson);
        // Any non-zero exit aborts setup with the simulator's stderr in the message.
        const auto generated = made->sim->runScript("dawsim.generate", {"16", "64"});
        if (generated.exitCode != 0)
            throw std::runtime_error("the simulator did not generate the session: " + generated.stderrText);
        return made;
    }();
    return *s;
}

void BM_ExportMixOnSimulator(benchmark::State& state)
{
    auto& s = simSetup();
    const auto& tool = exportMix();
    // Log sizes taken before the loop, so the counters count only the requests and scripts this
    // benchmark causes.
    const auto requests = s.sim->requestLog().size();
    const auto scripts = s.sim->scriptLog().size();
    std::size_t calls = 0;
    for (auto _ : state) {
        // Each call gets a new name ("Mix 0", "Mix 1", …), so every export is a distinct mix.
        const Json arguments{{"name", "Mix " + std::to_string(calls)}};
        const auto result = QCoro::waitFor(tool.function(arguments, std::nullopt, s.facade));
        if (!result.success) {
            state.SkipWithError(("the tool failed: " + result.message).c_str());
            break;
        }
        ++calls;
    }
    // Computed only when a call succeeded. For example, 20 calls that add 140 requests give 7
    // requests per call.
    if (calls > 0) {
        state.counters["daw_requests_per_call"]
            = static_cast<double>(s.sim->requestLog().size() - requests) / static_cast<double>(calls);
        state.counters["scripts_per_call"]
            = static_cast<double>(s.sim->scriptLog().size() - scripts) / static_cast<double>(calls);
    }
}
// A fixed 20 iterations, since each call does real DAW work and writes files.
BENCHMARK(BM_ExportMixOnSimulator)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
