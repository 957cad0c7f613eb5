#pragma once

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
// returns at once; nobody waits for the conversation here.
class OrchestratorAgentRepository {
public:
    virtual ~OrchestratorAgentRepository() = default;

    virtual void sendMessage(std::string text) { m_userMessages.add(std::move(text)); }
    virtual void sendSystemMessage(std::string text) { m_systemMessages.add(std::move(text)); }
    virtual void setAgentModality(AgentModality modality) { m_modalities.add(modality); }
    virtual void onOrchestratorAgentStateChanged(OrchestratorAgentState state) { m_states.add(state); }

    BroadcastStream<std::string>& userMessageStream() { return m_userMessages; }
    BroadcastStream<std::string>& systemMessageStream() { return m_systemMessages; }
    BroadcastStream<AgentModality>& modalityStream() { return m_modalities; }
    BroadcastStream<OrchestratorAgentState>& orchestratorAgentStateStream() { return m_states; }

private:
    BroadcastStream<std::string> m_userMessages;
    BroadcastStream<std::string> m_systemMessages;
    BroadcastStream<AgentModality> m_modalities;
    BroadcastStream<OrchestratorAgentState> m_states;
};

} // namespace tandrel::agents
