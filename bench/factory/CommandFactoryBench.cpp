// Operation map to command: the factory's own cost, with logging off (nothing is written).

#include "daw/integration/CommandFactory.h"

#include "daw/commands/Command.h"
#include "daw/fakes/RecordingDAWFacade.h"

#include <benchmark/benchmark.h>


namespace {

using namespace tandrel;

// These rows never suspend, so the command is there when the call returns.
QCoro::Task<void> createInto(Json data, std::shared_ptr<DAWFacade> facade, std::unique_ptr<CommandBase>& out)
{
    // The task is never awaited. out is set only if createCommand finishes without suspending, and
    // benchmarkMap checks for null right after the call.
    out = co_await CommandFactory::createCommand(std::move(data), std::move(facade));
}

void benchmarkMap(benchmark::State& state, const Json& data)
{
    // One facade serves every iteration. Because createInto takes the Json and the facade by
    // value, the copy of each row is part of the timed cost.
    std::shared_ptr<DAWFacade> facade = std::make_shared<test::RecordingDAWFacade>();
    for (auto _ : state) {
        std::unique_ptr<CommandBase> command;
        createInto(data, facade, command);
        if (!command) {
            state.SkipWithError("no command");
            // The skip marks the run as failed, and break stops further iterations.
            break;
        }
        benchmark::DoNotOptimize(command.get());
    }
}

void BM_Create_IsHostReady(benchmark::State& state)
{
    benchmarkMap(state, Json{{"operationType", "host"}, {"action", "isHostReady"}});
}
BENCHMARK(BM_Create_IsHostReady);

void BM_Create_TrackVolume(benchmark::State& state)
{
    // The nested updateType object makes the factory read a second level of the row.
    benchmarkMap(state, Json{{"operationType", "track"},
                             {"action", "update"},
                             {"name", "Bass"},
                             {"type", "audio"},
                             {"updateType", {{"trackUpdateAction", "volume"}, {"value", -6}, {"absolute", true}}}});
}
BENCHMARK(BM_Create_TrackVolume);

void BM_Create_SessionSaveAs(benchmark::State& state)
{
    benchmarkMap(state, Json{{"operationType", "session"}, {"action", "saveSessionAs"}, {"name", "Take 2"}});
}
BENCHMARK(BM_Create_SessionSaveAs);

void BM_Create_BounceTrackDefaults(benchmark::State& state)
{
    // The row carries only the track name, with no other bounce fields.
    benchmarkMap(state, Json{{"operationType", "track"}, {"action", "bounceTrack"}, {"name", "Vox"}});
}
BENCHMARK(BM_Create_BounceTrackDefaults);

void BM_Create_ExportMix(benchmark::State& state)
{
    // The start and end are given as text in the same bar form as the location parse benchmark's
    // 17|3|480.
    benchmarkMap(state, Json{{"operationType", "importExport"},
                             {"action", "exportMix"},
                             {"audioSourceType", "bus"},
                             {"name", "Mix"},
                             {"startTime", "5|1|0"},
                             {"endTime", "33|1|0"}});
}
BENCHMARK(BM_Create_ExportMix);

void BM_Create_LastEditingRow(benchmark::State& state)
{
    // The row has no fields beyond its operation type and action.
    benchmarkMap(state, Json{{"operationType", "editing"}, {"action", "redo"}});
}
BENCHMARK(BM_Create_LastEditingRow);

} // namespace

