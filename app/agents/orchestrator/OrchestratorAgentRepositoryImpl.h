/*
 * Each call of the interface hands its value to one broadcast stream of its own, and the matching
 * getter returns that same stream, so callers and listeners meet only through these six members.
 * Nothing is awaited, and no state is held beyond the streams.
 */
#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"

namespace tandrel::agents {

class OrchestratorAgentRepositoryImpl : public OrchestratorAgentRepository {
public:
    void setAgentModality(AgentModality modality) override { m_modalities.add(modality); }
    void sendMessage(std::string text) override { m_userMessages.add(std::move(text)); }
    void onOrchestratorAgentStateChanged(OrchestratorAgentState state) override { m_states.add(state); }
    void sendSystemMessage(std::string text) override { m_systemMessages.add(std::move(text)); }
    // The orchestrator's connection state reaches the screens through this member, which is
    // separate from the orchestrator's own connection-state stream.
    void onConnectionStateChanged(OpenAiConnectionState state) override { m_connectionStates.add(state); }
    void onUserMessageUndelivered(std::string text) override { m_undelivered.add(std::move(text)); }

    BroadcastStream<AgentModality>& agentModalityStream() override { return m_modalities; }
    BroadcastStream<std::string>& userMessageStream() override { return m_userMessages; }
    BroadcastStream<OrchestratorAgentState>& orchestratorAgentStateStream() override { return m_states; }
    BroadcastStream<std::string>& systemMessageStream() override { return m_systemMessages; }
    BroadcastStream<OpenAiConnectionState>& connectionStateStream() override { return m_connectionStates; }
    BroadcastStream<std::string>& undeliveredMessageStream() override { return m_undelivered; }

private:
    // Each stream is fed by exactly one setter; pairing a setter with the wrong stream would hand
    // values to listeners of another kind.
    BroadcastStream<AgentModality> m_modalities;
    BroadcastStream<std::string> m_userMessages;
    BroadcastStream<OrchestratorAgentState> m_states;
    BroadcastStream<std::string> m_systemMessages;
    BroadcastStream<OpenAiConnectionState> m_connectionStates;
    BroadcastStream<std::string> m_undelivered;
};

} // namespace tandrel::agents
