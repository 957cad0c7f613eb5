// One tool call of a model through the shared executor with a tool that answers at once: the
// agent machinery's share of every call (target: well under 100 µs).

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/system/LegacyToolExecutor.h"
#include "agents/system/YoxAgentSystem.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/agents/RecordingAgentTracer.h"

#include "core/paths/AppPaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tandrel;
using namespace tandrel::agents;

// The whole agent stack is built once, before the loop, so only handleFunctionCallDone is timed.
void BM_ToolCallThroughTheExecutor(benchmark::State& state)
{
    QTemporaryDir home;
    // Home and documents are pointed into a temporary directory, and that directory is removed
    // when `home` goes out of scope at the end of the function.
    AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
    // The shared session pass is reset before the executor takes it, so this run starts from a
    // fresh instance.
    SessionPassImpl::resetInstance();
    auto facade = std::make_shared<test::RecordingDAWFacade>();
    YoxAgentSystem system(facade);
    system.initialize();
    OptimizedSessionMemoryProvider memory(facade);
    AgentIntegrationImpl integration(system, memory);
    test::RecordingAgentTracer tracer;
    ClearConversationHistoryNotifier notifier;
    OrchestratorAgentRepositoryImpl repository;
    LegacyToolExecutor executor(integration, facade, SessionPassImpl::instance(), tracer, notifier, repository);
    // This tool replaces muteTracks. It ignores its arguments and returns without suspending, so
    // the measured time is the executor's own handling of the call and of the reply.
    system.toolService().registerTool("muteTracks", "tandrelTrackManager",
                                      [](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
                                          ToolResult result;
                                          result.toolName = "muteTracks";
                                          result.success = true;
                                          result.message = "Muted 1 track";
                                          result.data = Json{{"trackNames", {"Bass"}}};
                                          co_return result;
                                      });
    std::size_t bytes = 0;
    // The byte count adds up over every iteration. The DoNotOptimize call after the loop keeps
    // this work from being optimised away.
    LegacyToolExecutor::SendFunction send = [&bytes](std::string text) -> QCoro::Task<void> {
        bytes += text.size();
        co_return;
    };
    OpenAiItem item;
    item.type = "function_call";
    item.functionCallId = "call_1";
    item.name = "muteTracks";
    item.arguments = R"({"trackNames":["Bass"],"rationale":"too loud"})";
    for (auto _ : state) {
        QCoro::waitFor(executor.handleFunctionCallDone(item, send));
        // The tracer's recorded calls are cleared after each iteration, so the list does not keep
        // growing over a long run.
        tracer.calls.clear();
    }
    benchmark::DoNotOptimize(bytes);
    // Events queued during the run are handled here, while the stack's objects still exist, before
    // the locals are destroyed in reverse order.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ToolCallThroughTheExecutor)->Unit(benchmark::kMicrosecond);

} // namespace
