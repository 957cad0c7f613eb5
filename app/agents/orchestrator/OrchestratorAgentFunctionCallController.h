#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "agents/subagents/SubAgent.h"

#include "core/audio/AudioDeviceRepository.h"
#include "core/messages/MessageRepository.h"
#include "core/streams/Subscription.h"
#include "realtime/entities/OpenAiResponseMessageMapper.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

class OrchestratorAgentImpl;

// The twelve sub-agents in their slot order.
struct SubAgentSlots {
    SessionAgent& session;
    TrackAgent& track;
    MidiAgent& midi;
    NavigationAgent& navigation;
    RoutingAgent& routing;
    SoundAgent& sound;
    PluginAgent& plugin;
    TransportAgent& transport;
    ViewAgent& view;
    EditingAgent& editing;
    ImportExportAgent& importExport;
    YoxApplicationAgent& application;

    std::vector<SubAgent*> all() const;
};

// The controller of the voice conversation: routes the main agent's sub-agent tools to the
// sub-agents, every other tool to the shared executor; starts and stops the sub-agents with the
// conversation; feeds typed and system messages in; keeps the chat history.
class OrchestratorAgentFunctionCallController : public BaseFunctionCallControllerImpl {
public:
    struct Services {
        LegacyToolExecutor& executor;
        SubAgentSlots subAgents;
        SessionPassImpl& sessionPass;
        MessageRepository& messages;
        AudioDeviceRepository& audioDevices;
        OrchestratorAgentRepository& orchestratorRepository;
        AgentTracer& tracer;
        ClearConversationHistoryNotifier& notifier;
        // The current realtime client secret, for the sub-agents.
        std::function<std::optional<std::string>()> clientSecret;
        // Gets the texts of each answered turn (the debug server); may be empty.
        std::function<QCoro::Task<void>(std::vector<std::string>)> onAgentResponseDone;
    };

    explicit OrchestratorAgentFunctionCallController(Services services);
    ~OrchestratorAgentFunctionCallController() override;

    void init();

    // The orchestrator's tool spans are keyed by the item id (toolCallKey of it), given by the agent.
    QCoro::Task<bool> handleFunctionCall(OpenAiItem item, std::optional<OpenAiUsage> usage,
                                         std::string spanKey) override;
    void onAgentConnected() override;
    void onAgentDisconnected(realtime::BaseAgent& agent) override;

    QCoro::Task<void> onResponseDone(OpenAiMessageServerResponseDone event);
    QCoro::Task<void> onTranscriptionCompleted(std::string itemId, std::string transcript);
    QCoro::Task<void> onConversationItemCreated(OpenAiMessageServerConversationItemCreated event);
    QCoro::Task<void> onSessionCreated(std::string sessionId);
    // The conversation's connection, for the screens.
    void onConnectionStateChanged(OpenAiConnectionState state);

    // The sub-agent a tool name runs, if any.
    SubAgent* subAgentFor(const std::string& toolName) const;
    bool isSendingTypedMessages() const { return m_typedRunning; }

private:
    OrchestratorAgentImpl* orchestrator() const;
    QCoro::Task<void> runSubAgent(SubAgent& subAgent, OpenAiItem item, std::optional<OpenAiUsage> usage,
                                  std::string spanKey);
    // All at once; those that fail make one error naming them all.
    QCoro::Task<void> connectSubAgents(std::string clientSecret);
    QCoro::Task<void> sendTypedMessages();
    // False when the conversation is down, so the message was not sent.
    QCoro::Task<bool> sendMessageToAgent(std::string text);
    QCoro::Task<void> setAgentModalityInternal(AgentModality modality);

    Services m_services;
    OpenAiResponseMessageMapper m_mapper;
    Subscription m_userMessages;
    Subscription m_systemMessages;
    Subscription m_modality;
    std::deque<std::string> m_typed;
    bool m_typedRunning = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tandrel::agents
