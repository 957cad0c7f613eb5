/*
 * Implements both debug menu holders and the text forms of their states. The agent tester holder
 * maps its state to QML values and, on close, starts a detached coroutine that closes the tester
 * and then sets the orchestrator to voice. The server settings holder only exposes its initial
 * state.
 */
#include "presentation/debug/DebugMenuAgentTesterCubit.h"
#include "presentation/debug/DebugMenuServerSettingsCubit.h"

#include "core/async/Detached.h"

namespace tandrel {

namespace {

// Empty optionals print as null, like the other unset fields in the toString output.
std::string optionalText(const std::optional<std::string>& value)
{
    return value ? *value : "null";
}

// An empty optional gives an invalid QVariant rather than an empty string, so QML can tell unset
// from empty.
QVariant optionalVariant(const std::optional<std::string>& value)
{
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

// The tester's close, then voice again: awaited one after the other even when the close
// operation one day takes time, while the holder itself closes at once.
QCoro::Task<void> stopTester(std::shared_ptr<AgentTesterRepository> agentTester,
                             std::shared_ptr<agents::OrchestratorAgentRepository> orchestrator)
{
    co_await agentTester->close();
    orchestrator->setAgentModality(AgentModality::voice);
}

} // namespace

// Each result prints as a bare placeholder: two results give "[AgentTestFlowResults(),
// AgentTestFlowResults()]", none gives "[]".
std::string toString(const DebugMenuAgentTesterState& state)
{
    std::string results = "[";
    for (std::size_t i = 0; i < state.flowResults.size(); ++i)
        results += i ? ", AgentTestFlowResults()" : "AgentTestFlowResults()";
    results += "]";
    return "DebugMenuAgentTesterState(testFlow: " + std::string(state.testFlow ? "AgentTestFlow()" : "null")
           + ", stats: " + (state.stats ? state.stats->toString() : "null") + ", flowResults: " + results
           + ", isLoading: " + boolText(state.isLoading) + ", isTestInProgress: " + boolText(state.isTestInProgress)
           + ", error: " + optionalText(state.error) + ")";
}

// The API key is never printed: "***" when set, empty text otherwise.
std::string toString(const DebugMenuServerSettingsState& state)
{
    return "DebugMenuServerSettingsState(serverPort: " + std::to_string(state.serverPort)
           + ", serverPortError: " + optionalText(state.serverPortError) + ", serverUri: " + state.serverUri
           + ", isRunning: " + boolText(state.isRunning) + ", apiKey: " + (state.apiKey.empty() ? "" : "***")
           + ", error: " + optionalText(state.error) + ")";
}

DebugMenuAgentTesterCubit::DebugMenuAgentTesterCubit(std::shared_ptr<AgentTesterRepository> agentTester,
                                                     std::shared_ptr<agents::OrchestratorAgentRepository> orchestrator)
    : CubitWithEffects(DebugMenuAgentTesterState{}),
      m_agentTester(std::move(agentTester)),
      m_orchestrator(std::move(orchestrator))
{
}

void DebugMenuAgentTesterCubit::close()
{
    // A second close returns here, so the stop coroutine starts at most once.
    if (isClosed())
        return;
    // Started, not awaited; the coroutine holds its own copies of both repositories, so it can
    // finish after this holder is gone.
    runDetached(stopTester(m_agentTester, m_orchestrator));
    CubitWithEffects::close();
}

QVariant DebugMenuAgentTesterCubit::testFlow() const
{
    // A set flow is shown as an empty map; nothing of AgentTestFlow reaches QML.
    return state().testFlow ? QVariant(QVariantMap{}) : QVariant();
}

QVariant DebugMenuAgentTesterCubit::stats() const
{
    return state().stats ? QVariant(jsonToVariantMap(state().stats->toJson())) : QVariant();
}

QVariantList DebugMenuAgentTesterCubit::flowResults() const
{
    QVariantList list;
    // One empty map per result, so QML sees how many results there are.
    for (std::size_t i = 0; i < state().flowResults.size(); ++i)
        list.append(QVariantMap{});
    return list;
}

QVariant DebugMenuAgentTesterCubit::error() const
{
    return optionalVariant(state().error);
}

// The repository parameter is unnamed and dropped.
DebugMenuServerSettingsCubit::DebugMenuServerSettingsCubit(std::shared_ptr<YoxDebugServerRepository>)
    : CubitWithEffects(DebugMenuServerSettingsState{})
{
}

QVariant DebugMenuServerSettingsCubit::serverPortError() const
{
    return optionalVariant(state().serverPortError);
}

QVariant DebugMenuServerSettingsCubit::error() const
{
    return optionalVariant(state().error);
}

} // namespace tandrel
