#pragma once

#include "agents/runtime/OrchestratorAgent.h"
#include "core/entities/ChatEnums.h"
#include "core/json/EnumTable.h"
#include "core/streams/BroadcastStream.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel::agents {

enum class OrchestratorAgentState { idle, runningSubAgent };

constexpr auto enumTable(OrchestratorAgentState)
{
    using E = EnumEntry<OrchestratorAgentState>;
    return std::array{E{OrchestratorAgentState::idle, "idle"}, E{OrchestratorAgentState::runningSubAgent, "runningSubAgent"}};
}
constexpr std::string_view enumTypeName(OrchestratorAgentState) { return "OrchestratorAgentState"; }

// The bridge between the screens and the voice conversation. Every call hands its value on and
// returns at once; nobody waits for the conversation here, and nothing but the connection state is
// kept: a listener sees only what is sent after it subscribed.
class OrchestratorAgentRepository {
public:
    virtual ~OrchestratorAgentRepository() = default;

    // The screens: text chat opened → text, closed → voice.
    virtual void setAgentModality(AgentModality modality) = 0;
    // A message the user typed.
    virtual void sendMessage(std::string text) = 0;
    // The orchestrator's controller: runningSubAgent while a sub-agent runs, then idle.
    virtual void onOrchestratorAgentStateChanged(OrchestratorAgentState state) = 0;
    // The orchestrator's controller: a system message for the conversation.
    virtual void sendSystemMessage(std::string text) = 0;

    // The orchestrator: its conversation's connection, for the screens that show it.
    virtual void onConnectionStateChanged(OpenAiConnectionState state) = 0;
    // The orchestrator's controller: a typed message that could not reach the conversation.
    virtual void onUserMessageUndelivered(std::string text) = 0;

    virtual BroadcastStream<AgentModality>& agentModalityStream() = 0;
    virtual BroadcastStream<OpenAiConnectionState>& connectionStateStream() = 0;
    virtual BroadcastStream<std::string>& undeliveredMessageStream() = 0;
    virtual BroadcastStream<std::string>& userMessageStream() = 0;
    virtual BroadcastStream<OrchestratorAgentState>& orchestratorAgentStateStream() = 0;
    virtual BroadcastStream<std::string>& systemMessageStream() = 0;
};

} // namespace tandrel::agents
