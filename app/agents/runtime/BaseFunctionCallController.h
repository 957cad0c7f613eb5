#pragma once

namespace tandrel::realtime {
class BaseAgent;
}

namespace tandrel::agents {

// Runs the tools an agent's model calls, and follows the agent's life: it subscribes the agent to
// the history-clearing signal and, for the orchestrator, connects and disconnects the sub-agents.
class BaseFunctionCallController {
public:
    virtual ~BaseFunctionCallController() = default;

    // From the agent's constructor: keep the agent and subscribe it to history clearing.
    virtual void onAgentCreated(realtime::BaseAgent& agent) = 0;
    // After the agent's tools are registered; not awaited by the agent.
    virtual void onAgentConnected() = 0;
    // From the agent's disconnect: cancel the history-clearing subscription.
    virtual void onAgentDisconnected(realtime::BaseAgent& agent) = 0;
};

} // namespace tandrel::agents
