#pragma once

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/runtime/OrchestratorAgent.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/system/AgentIntegrationImpl.h"
#include "realtime/agent/BaseAgent.h"

#include "core/entities/ChatEnums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

class OrchestratorAgentFunctionCallController;

struct OrchestratorAgentSettings {
    // The voice endpoint; the realtime service's by default.
    std::function<std::string()> url;
    // Between "connected" and the greeting, so the session settles first.
    std::chrono::milliseconds greetingPause{100};
    // The base agent's limits; the greeting's answer is bounded by its response time-out.
    realtime::BaseAgentSettings base = {};
};

// The voice conversation: it speaks as the active agent of the agent system, greets the user,
// sends the session state once per turn and hands its function calls to its controller.
class OrchestratorAgentImpl final : public realtime::BaseAgent, public OrchestratorAgent {
public:
    OrchestratorAgentImpl(AgentIntegrationImpl& integration, std::shared_ptr<DAWFacade> facade,
                          std::unique_ptr<realtime::AgentConnector> connector,
                          OrchestratorAgentFunctionCallController& controller, CostsRepository& costs,
                          SessionPassImpl& sessionPass, OptimizedSessionMemoryProvider& memory, AgentTracer& tracer,
                          SessionUsage* sessionUsage, OrchestratorAgentSettings settings = {});
    ~OrchestratorAgentImpl() override;

    std::string agentType() const override { return "OrchestratorAgent"; }

    // A failed connect publishes disconnected and raises; an unanswered greeting only warns.
    QCoro::Task<void> connect(std::string token, bool greet) override;
    QCoro::Task<void> disconnect() override;
    BroadcastStream<OpenAiConnectionState>& openAiConnectionStateStream() override { return m_connectionStates; }

    // Once per turn: skipped while the state sent last is still current. Raises when the state
    // cannot be built or sent, and then sends it again next time.
    QCoro::Task<void> sendSessionState();
    QCoro::Task<void> sendSystemMessage(std::string text);
    void setModality(AgentModality modality);

    const std::vector<std::string>& modalities() const { return m_modalities; }
    bool sessionStateSent() const { return m_sessionStateSent; }

    // Millisecond item ids that never repeat nor go back within the process.
    static std::int64_t nextItemId();

protected:
    QCoro::Task<Json> getSessionUpdateMessage() override;
    QCoro::Task<void> registerTools() override;
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage) override;

    QCoro::Task<void> onSessionCreated(const OpenAiMessageServerSessionCreated& event) override;
    QCoro::Task<void> onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event) override;
    QCoro::Task<void> onConversationItemInputAudioTranscriptionCompleted(
        const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& event) override;
    QCoro::Task<void> onInputAudioBufferSpeechStarted(
        const OpenAiMessageServerInputAudioBufferSpeechStarted& event) override;
    QCoro::Task<void> onInputAudioBufferSpeechStopped(
        const OpenAiMessageServerInputAudioBufferSpeechStopped& event) override;
    QCoro::Task<void> onResponseDone(const OpenAiMessageServerResponseDone& event) override;
    // Published as disconnected: the screens stop showing a live conversation and the service
    // reconnects.
    void onConnectionLost(const realtime::ConnectorClosed& closed) override;

private:
    // To the service (its stream) and to the screens (through the controller's repository).
    void publish(OpenAiConnectionState state);

    AgentIntegrationImpl& m_integration;
    std::shared_ptr<DAWFacade> m_facade;
    OrchestratorAgentFunctionCallController& m_calls;
    SessionPassImpl& m_pass;
    OptimizedSessionMemoryProvider& m_memory;
    AgentTracer& m_tracer;
    OrchestratorAgentSettings m_settings;
    std::vector<std::string> m_modalities{"audio", "text"};
    bool m_sessionStateSent = false;
    BroadcastStream<OpenAiConnectionState> m_connectionStates;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tandrel::agents
