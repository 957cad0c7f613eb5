#pragma once

#include "agents/runtime/AgentTracer.h"
#include "agents/runtime/BaseFunctionCallController.h"
#include "agents/runtime/SessionPass.h"
#include "agents/runtime/SessionUsage.h"
#include "core/costs/CostsRepository.h"
#include "core/json/Json.h"
#include "core/streams/Subscription.h"
#include "realtime/agent/AgentSettings.h"
#include "realtime/agent/AgentWait.h"
#include "realtime/agent/OpenAiMessageHandlerMixin.h"
#include "realtime/connector/AgentConnector.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tandrel::realtime {

// One conversation with the realtime model service: writes the client events, reads every
// server event from the connector and runs its handler. Concrete agents supply the session
// update, their tools and the handling of function calls, and may extend six of the handlers.
//
// The controller is held through its base class, so every agent shares one compiled body; an
// agent that needs its own controller type keeps a typed reference beside this one.
class BaseAgent : public OpenAiMessageHandlerMixin {
public:
    // `sessionUsage` may be null: every use of it then fails the way a missing writer does.
    BaseAgent(std::unique_ptr<AgentConnector> connector, agents::BaseFunctionCallController& controller,
              CostsRepository& costsRepository, agents::SessionPass& sessionPass, agents::AgentTracer& tracer,
              agents::SessionUsage* sessionUsage, BaseAgentSettings settings = {});
    ~BaseAgent() override;

    BaseAgent(const BaseAgent&) = delete;
    BaseAgent& operator=(const BaseAgent&) = delete;

    // The concrete class's name: it starts every log line and names the session-pass keys.
    virtual std::string agentType() const = 0;

    QCoro::Task<void> sendMessage(std::string text);
    // For work that may outlive the agent (a tool still running when it goes): sends through the
    // agent while it lives; afterwards the text is dropped with a debug line.
    using SendFunction = std::function<QCoro::Task<void>(std::string text)>;
    SendFunction guardedSender();
    // The same for the session update; the argument asks for a response.
    std::function<QCoro::Task<void>(bool requestResponse)> guardedSessionUpdater();
    // Completes once the model has answered without function calls. A failed send is logged and
    // completes at once; a closed connection or the time-out fails it.
    QCoro::Task<void> sendMessageAndRequestResponse(std::string text, std::optional<std::string> id = std::nullopt);
    QCoro::Task<void> sendSessionUpdate(bool requestResponse = false);
    // Completes when the session is configured and the tools are registered; fails when the
    // connection cannot be made, closes first, or "session.updated" does not come in time.
    QCoro::Task<void> connectAndSetupListener(std::string url, std::string token);
    QCoro::Task<void> disconnect();
    QCoro::Task<void> clearPreviousConversationHistory();

    const std::string& sessionId() const { return m_sessionId; }
    // Set once the connector has connected; cleared by a disconnect and by a connection the
    // service or the network ended.
    bool isConnected() const { return m_isConnected; }
    const std::vector<std::string>& conversationItemIds() const { return m_conversationItemIds; }
    bool isWaitingForSessionUpdate() const { return m_sessionUpdatedWait && m_sessionUpdatedWait->isPending(); }
    bool isWaitingForResponse() const { return m_responseWait && m_responseWait->isPending(); }

    AgentConnector& connector() { return *m_connector; }
    // Expires when the agent goes: whoever keeps a pointer to it checks this first.
    std::weak_ptr<const int> liveness() const { return m_alive; }

    // Shared by every agent: the sequence number the next usage report gets.
    static std::int64_t usageSequenceNo() { return s_usageSequenceNo.load(); }
    // What any agent's disconnect does.
    static void resetUsageSequenceNo() { s_usageSequenceNo.store(0); }

protected:
    virtual QCoro::Task<Json> getSessionUpdateMessage() = 0;
    virtual QCoro::Task<void> registerTools() = 0;
    // Handles one function call of a finished response and sends its output; `usage` is the
    // response's for its first call only.
    virtual QCoro::Task<void> handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage) = 0;

    // The handlers a concrete agent may extend; an override runs these as part of its own.
    QCoro::Task<void> onSessionCreated(const OpenAiMessageServerSessionCreated& event) override;
    QCoro::Task<void> onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event) override;
    QCoro::Task<void> onConversationItemInputAudioTranscriptionCompleted(
        const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& event) override;
    QCoro::Task<void> onInputAudioBufferSpeechStarted(
        const OpenAiMessageServerInputAudioBufferSpeechStarted& event) override;
    QCoro::Task<void> onInputAudioBufferSpeechStopped(
        const OpenAiMessageServerInputAudioBufferSpeechStopped& event) override;
    QCoro::Task<void> onResponseDone(const OpenAiMessageServerResponseDone& event) override;
    QCoro::Task<void> onResponseCreated(const OpenAiMessageServerResponseCreated& event) override;

    // Whether a finished response without function calls ends the wait for an answer; an agent
    // that ties answers to its own requests says no to a response that belongs to none of them.
    virtual bool endsTheWait(const OpenAiResponse&) const { return true; }

    // The fixed handlers.
    QCoro::Task<void> onError(const OpenAiMessageServerError& event) final;
    QCoro::Task<void> onSessionUpdated(const OpenAiMessageServerSessionUpdated& event) final;
    QCoro::Task<void> onConversationItemInputAudioTranscriptionFailed(
        const OpenAiMessageServerConversationItemInputAudioTranscriptionFailed& event) final;
    QCoro::Task<void> onInputAudioBufferCommitted(const OpenAiMessageServerInputAudioBufferCommitted& event) final;
    QCoro::Task<void> onResponseOutputItemDone(const OpenAiMessageServerResponseOutputItemDone& event) final;
    QCoro::Task<void> onResponseContentPartDone(const OpenAiMessageServerResponseContentPartDone& event) final;
    QCoro::Task<void> onResponseTextDelta(const OpenAiMessageServerResponseTextDelta& event) final;
    QCoro::Task<void> onResponseTextDone(const OpenAiMessageServerResponseTextDone& event) final;
    QCoro::Task<void> onResponseAudioDone(const OpenAiMessageServerResponseAudioDone& event) final;
    QCoro::Task<void> onResponseFunctionCallArgumentsDelta(
        const OpenAiMessageServerResponseFunctionCallArgumentsDelta& event) final;
    QCoro::Task<void> onResponseFunctionCallArgumentsDone(
        const OpenAiMessageServerResponseFunctionCallArgumentsDone& event) final;
    QCoro::Task<void> onRateLimitsUpdated(const OpenAiMessageServerRateLimitsUpdated& event) final;
    QCoro::Task<void> onOutputAudioBufferStarted(const OpenAiMessageServerOutputAudioBufferStarted& event) final;
    QCoro::Task<void> onOutputAudioBufferStopped(const OpenAiMessageServerOutputAudioBufferStopped& event) final;

    // The service or the network ended the conversation (not our disconnect). The waits have
    // failed and the connected flag is clear by then; concrete agents publish it or recover.
    virtual void onConnectionLost(const ConnectorClosed& closed);

    agents::BaseFunctionCallController& controller() { return m_controller; }
    agents::SessionPass& sessionPass() { return m_sessionPass; }
    const BaseAgentSettings& settings() const { return m_settings; }

private:
    void _onWebsocketMessage(const std::string& frame);
    void onConnectionClosed(const ConnectorClosed& closed);
    void stopListening();
    // Ends both waits with this error; the agent lets go of them first, so whatever resumes may
    // start new ones.
    void failWaits(const std::string& why);
    QCoro::Task<void> sendFunctionCallError(const OpenAiItem& call, const std::string& why);
    QCoro::Task<void> recordUsage(const OpenAiResponse& response);
    // True the first time a call id is seen in this conversation; a repeat is not run again.
    bool firstSightOfCall(const OpenAiItem& call);
    // "<AgentType> " + text
    std::string line(const std::string& text) const;

    std::unique_ptr<AgentConnector> m_connector;
    agents::BaseFunctionCallController& m_controller;
    CostsRepository& m_costsRepository;
    agents::SessionPass& m_sessionPass;
    agents::AgentTracer& m_tracer;
    agents::SessionUsage* m_sessionUsage;
    BaseAgentSettings m_settings;

    Subscription m_frameSubscription;
    Subscription m_closeSubscription;
    std::vector<std::string> m_conversationItemIds;
    std::string m_sessionId = "unknown_session";
    bool m_isConnected = false;
    // Bumped by each connect, so a disconnect that resumes after a newer connect began leaves
    // the newer one alone.
    std::uint64_t m_connectGeneration = 0;
    std::shared_ptr<AgentWait> m_sessionUpdatedWait;
    std::shared_ptr<AgentWait> m_responseWait;
    // The call ids this conversation has run, oldest first; bounded, a new conversation forgets them.
    std::unordered_set<std::string> m_answeredCallIds;
    std::deque<std::string> m_answeredCallOrder;

    // Expires when the agent goes; a coroutine checks it after each wait before touching members.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    static std::atomic<std::int64_t> s_usageSequenceNo;
};

} // namespace tandrel::realtime
