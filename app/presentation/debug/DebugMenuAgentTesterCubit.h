/*
 * Declares the holder behind the debug menu's agent tester, a CubitWithEffects whose QML
 * properties each read one field of state() and have their own change signal. It keeps the tester
 * and orchestrator repositories only so close() can stop the one and reset the other. Its
 * type-name strings are what BlocFactory lookups by state or effect compare against.
 */
#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/debug/AgentTester.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/debug/DebugMenuStates.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace tandrel {

// Stands ready for the agent tester of the debug menu; it keeps its first state until closed.
class DebugMenuAgentTesterCubit : public CubitWithEffects<DebugMenuAgentTesterState, DebugMenuAgentTesterEffect> {
    Q_OBJECT
    Q_PROPERTY(QVariant testFlow READ testFlow NOTIFY testFlowChanged)
    Q_PROPERTY(QVariant stats READ stats NOTIFY statsChanged)
    Q_PROPERTY(QVariantList flowResults READ flowResults NOTIFY flowResultsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isTestInProgress READ isTestInProgress NOTIFY isTestInProgressChanged)
    Q_PROPERTY(QVariant error READ error NOTIFY errorChanged)

public:
    DebugMenuAgentTesterCubit(std::shared_ptr<AgentTesterRepository> agentTester,
                              std::shared_ptr<agents::OrchestratorAgentRepository> orchestrator);

    // Must equal the name QML passes to useBlocState, or that lookup passes over this holder.
    QString stateTypeName() const override { return QStringLiteral("DebugMenuAgentTesterState"); }
    // Must equal the name QML passes to useBlocEffects for this holder to be found.
    QString effectTypeName() const override { return QStringLiteral("DebugMenuAgentTesterEffect"); }
    std::string stateTextStd() const override { return toString(state()); }

    // Stops the tester and always hands the orchestrator back to voice, then closes.
    void close() override;

    QVariant testFlow() const;
    QVariant stats() const;
    QVariantList flowResults() const;
    bool isLoading() const { return state().isLoading; }
    bool isTestInProgress() const { return state().isTestInProgress; }
    QVariant error() const;

signals:
    void testFlowChanged();
    void statsChanged();
    void flowResultsChanged();
    void isLoadingChanged();
    void isTestInProgressChanged();
    void errorChanged();

private:
    // Shared, so the stop started in close keeps both repositories alive after this holder is
    // deleted.
    std::shared_ptr<AgentTesterRepository> m_agentTester;
    std::shared_ptr<agents::OrchestratorAgentRepository> m_orchestrator;
};

} // namespace tandrel
