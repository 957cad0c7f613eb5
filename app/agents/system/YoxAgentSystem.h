#pragma once

#include "agents/system/AgentServices.h"

#include <memory>
#include <vector>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

// The process-wide registry behind every conversation: the greeter and the main agent, the one
// that speaks, and every agent's tools.
class YoxAgentSystem {
public:
    explicit YoxAgentSystem(std::shared_ptr<DAWFacade> facade);

    // Builds, links and registers the two voice agents and the standard tools; raises when that
    // fails. A second call does nothing.
    void initialize();
    // Puts every executor of the configuration into the shared registry under the agent's name.
    void registerAgentTools(const YoxAgentConfig& config);

    std::vector<AgentConfigPtr> agents() const { return m_agents; }
    bool isInitialized() const { return m_initialized; }

    AgentService& agentService() { return m_agentService; }
    ToolService& toolService() { return m_toolService; }
    AgentStateService& agentStateService() { return m_agentStateService; }

    // The standard tools' bodies, reachable for callers that use the registry directly.
    static QCoro::Task<ToolResult> greetUser(Json arguments);

private:
    void registerStandardTools();
    QCoro::Task<ToolResult> transferAgents(Json arguments, std::optional<SessionMemory> memory);

    std::shared_ptr<DAWFacade> m_facade;
    AgentService m_agentService;
    ToolService m_toolService;
    AgentStateService m_agentStateService;
    std::vector<AgentConfigPtr> m_agents;
    bool m_agentsSet = false;
    bool m_initialized = false;
};

} // namespace tandrel::agents
