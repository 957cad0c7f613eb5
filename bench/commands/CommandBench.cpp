#include "daw/fakes/RecordingDAWFacade.h"

#include "daw/commands/bus/SetBusLevelCommand.h"
#include "daw/commands/tempo/GetTempoCommand.h"
#include "daw/commands/transport/StartPlaybackCommand.h"

#include <benchmark/benchmark.h>


namespace {

using namespace tandrel;

// Answers the benchmarked operations at once without writing anything down, so the numbers
// are the command layer's own cost.
class ImmediateFacade final : public test::RecordingDAWFacade {
public:
    QCoro::Task<CommandResult<void>> setBusLevel(std::string, TrackType, std::int64_t, std::int64_t, double,
                                                 ProgressCallback) override
    {
        co_return CommandResult<void>::success();
    }
    QCoro::Task<CommandResult<double>> getTempo(ProgressCallback) override
    {
        co_return CommandResult<double>::success(120.0);
    }
    QCoro::Task<CommandResult<TransportState>> getTransportState(ProgressCallback) override
    {
        co_return CommandResult<TransportState>::success(TransportState::stopped);
    }
    QCoro::Task<CommandResult<void>> startPlayback(ProgressCallback) override
    {
        co_return CommandResult<void>::success();
    }
};

// The facade answers without suspending, so the whole run completes inside this call.
template <class C>
QCoro::Task<void> executeInto(C& command, bool& succeeded)
{
    const auto result = co_await command.execute();
    succeeded = result.isSuccess();
}

void BM_MakeAndExecute_SetBusLevel(benchmark::State& state)
{
    std::shared_ptr<DAWFacade> facade = std::make_shared<ImmediateFacade>();
    for (auto _ : state) {
        SetBusLevelCommand command(facade, "Bass", TrackType::audio, 1, 2, -6.0);
        bool succeeded = false;
        executeInto(command, succeeded);
        benchmark::DoNotOptimize(succeeded);
        if (!succeeded)
            state.SkipWithError("command did not complete at once");
    }
}
BENCHMARK(BM_MakeAndExecute_SetBusLevel);

void BM_MakeAndExecute_GetTempo(benchmark::State& state)
{
    std::shared_ptr<DAWFacade> facade = std::make_shared<ImmediateFacade>();
    for (auto _ : state) {
        GetTempoCommand command(facade);
        bool succeeded = false;
        executeInto(command, succeeded);
        benchmark::DoNotOptimize(succeeded);
    }
}
BENCHMARK(BM_MakeAndExecute_GetTempo);

// A transport command runs a nested state query in preRun before its own call.
void BM_MakeAndExecute_StartPlayback(benchmark::State& state)
{
    std::shared_ptr<DAWFacade> facade = std::make_shared<ImmediateFacade>();
    for (auto _ : state) {
        StartPlaybackCommand command(facade);
        bool succeeded = false;
        executeInto(command, succeeded);
        benchmark::DoNotOptimize(succeeded);
        if (!succeeded)
            state.SkipWithError("command did not complete at once");
    }
}
BENCHMARK(BM_MakeAndExecute_StartPlayback);

// The same against the recording fake used in tests (arguments written down as JSON).
void BM_MakeAndExecute_SetBusLevel_RecordingFake(benchmark::State& state)
{
    auto fake = std::make_shared<test::RecordingDAWFacade>();
    for (auto _ : state) {
        SetBusLevelCommand command(fake, "Bass", TrackType::audio, 1, 2, -6.0);
        bool succeeded = false;
        executeInto(command, succeeded);
        benchmark::DoNotOptimize(succeeded);
        fake->clearCalls();
    }
}
BENCHMARK(BM_MakeAndExecute_SetBusLevel_RecordingFake);

} // namespace

