#pragma once

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/runtime/AgentIntegration.h"
#include "agents/system/YoxAgentSystem.h"

#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

namespace tandrel::agents {

// The one road by which tools are run, and the hand-over between the voice agents.
class AgentIntegrationImpl final : public AgentIntegration {
public:
    AgentIntegrationImpl(YoxAgentSystem& system, OptimizedSessionMemoryProvider& memoryProvider);

    // Never raises; "transferAgents" is the hand-over, every other name goes to the registry.
    QCoro::Task<ToolResult> executeTool(std::string toolName, Json arguments);
    AgentConfigPtr getActiveAgent() const;
    std::vector<AgentConfigPtr> getAllAgents() const;

    void updateSessionId(const std::string& sessionId) override;
    void setOnPhaseChanged(std::function<void(ConversationPhase)> callback) override
    {
        m_onPhaseChanged = std::move(callback);
    }

    BroadcastStream<ToolExecutionState>& toolExecutionStateStream() override { return m_states; }

private:
    QCoro::Task<ToolResult> runTool(std::string toolName, Json arguments);
    ToolResult handover(const Json& arguments);

    YoxAgentSystem& m_system;
    OptimizedSessionMemoryProvider& m_memoryProvider;
    std::function<void(ConversationPhase)> m_onPhaseChanged;
    BroadcastStream<ToolExecutionState> m_states;
};

} // namespace tandrel::agents
