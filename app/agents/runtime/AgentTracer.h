#pragma once

#include <string>

namespace tandrel::agents {

// Turns the life of the assistant into trace spans. Callers never wait on it and it never fails
// them: tracing is bookkeeping beside the work.
class AgentTracer {
public:
    virtual ~AgentTracer() = default;

    // Opens the span "create_agent <agentType>".
    virtual void onAgentCreationStarted(const std::string& agentType) = 0;
    // Adds the realtime session id to that span and ends it.
    virtual void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) = 0;
    // Adds the event "agent_update_sent" with the instructions to the agent's open span, if any.
    virtual void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) = 0;
};

} // namespace tandrel::agents
