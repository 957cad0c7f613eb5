#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {
struct OpenAiUsage;
}

namespace tandrel::agents {

// Turns the life of the assistant into trace spans. Callers never wait on it and it never fails
// them: tracing is bookkeeping beside the work. A usage pointer may be null (the response had
// none). The optional keys of the completing calls name the span they end, so a refused or
// overlapping call ends its own span and not the one still running; without a key the newest
// open span of that kind is ended.
class AgentTracer {
public:
    virtual ~AgentTracer() = default;

    // Start-up: "system_connection" with one "create_agent <agentType>" child per agent. The
    // orchestrator awaits the start, which reads the user profile.
    virtual QCoro::Task<void> onSystemConnectionStarted() = 0;
    virtual void onSystemConnectionCompleted() = 0;

    // Opens the span "create_agent <agentType>".
    virtual void onAgentCreationStarted(const std::string& agentType) = 0;
    // Adds the realtime session id to that span and ends it.
    virtual void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) = 0;
    // Adds the event "agent_update_sent" with the instructions to the agent's open span, if any.
    virtual void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) = 0;

    // One user request: "invoke_agent orchestrator", a new trace.
    virtual QCoro::Task<void> onUserRequestStarted(const std::string& sessionId,
                                                   const std::optional<std::string>& message = std::nullopt) = 0;
    virtual void onUserRequestInputAvailable(const std::string& transcript) = 0;
    virtual void onOrchestratorConversationItemCreated(const std::string& itemId) = 0;
    virtual void onUserRequestCompleted(const std::string& output, const OpenAiUsage* usage) = 0;
    // Whether a user request's span is open, so an answer that arrives without one (a spoken
    // turn the agent did not start) can open its own.
    virtual bool hasOpenUserRequest() const = 0;

    // The per-turn session state, given as its JSON form.
    virtual void onSessionStateSent(const std::string& sessionId, const Json& payload) = 0;
    virtual void onSessionStateProcessed() = 0;

    // The orchestrator's tool calls, under the user request.
    virtual void onOrchestratorToolExecutionStarted(const std::string& payload, const std::string& callId,
                                                    const std::string& toolName, const OpenAiUsage* usage) = 0;
    virtual void onOrchestratorToolExecutionCompleted(const std::string& result,
                                                      const std::optional<std::string>& callId = std::nullopt) = 0;

    // A sub-agent's work inside an orchestrator tool call.
    virtual void onSubAgentRequestStart(const std::string& agentType, const std::string& prompt) = 0;
    virtual void onSubAgentResponseCompleted(const std::string& output, const OpenAiUsage* usage,
                                             const std::optional<std::string>& agentType = std::nullopt) = 0;
    virtual void onSubAgentToolExecutionStarted(const std::string& agentType, const std::string& payload,
                                                const std::string& callId, const std::string& toolName,
                                                const OpenAiUsage* usage) = 0;
    virtual void onSubAgentToolExecutionCompleted(const std::string& result,
                                                  const std::optional<std::string>& callId = std::nullopt) = 0;

    // One DAW command inside a sub-agent's tool call; `commandType` is the type's name.
    virtual void onCommandExecutionStarted(const std::string& argumentsJson, const std::string& commandClassName,
                                           const std::string& commandType) = 0;
    virtual void onCommandExecutionCompleted(const std::string& resultJson, bool failed) = 0;
};

} // namespace tandrel::agents
