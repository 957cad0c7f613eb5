#pragma once

#include "agents/records/AgentRecords.h"
#include "agents/subagents/BaseFunctionCallControllerImpl.h"
#include "agents/subagents/InstrumentDefaultsPromptEnricher.h"
#include "agents/system/LegacyToolExecutor.h"
#include "agents/system/YoxAgentSystem.h"
#include "realtime/agent/BaseAgent.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tandrel::agents {

// What a sub-agent is built with besides its configuration.
struct SubAgentServices {
    YoxAgentSystem& system;
    CostsRepository& costs;
    SessionPass& sessionPass;
    AgentTracer& tracer;
    SessionUsage* sessionUsage = nullptr;
    // The text endpoint; the realtime service's by default.
    std::function<std::string()> url;
    // The prompt's answer shares the base agent's response time-out.
    realtime::BaseAgentSettings settings = {};
};

// One domain agent: a text-only conversation that does the DAW work the main agent delegates.
//
// One prompt at a time. A prompt while an answer is due fails at once rather than replacing it;
// the answer, a disconnect or a second time-out frees the agent. An answer counts for the prompt
// only when its response was created after the prompt's item: a late answer to an earlier prompt
// (a tool turn asks for two) is dropped, never taken for the next prompt's.
class SubAgent : public realtime::BaseAgent {
public:
    SubAgent(YoxAgentConfig config, std::unique_ptr<realtime::AgentConnector> connector,
             BaseFunctionCallControllerImpl& controller, SubAgentServices services,
             const InstrumentDefaultsPromptEnricher* enricher = nullptr);
    ~SubAgent() override;

    QCoro::Task<void> connect(std::string clientSecret);
    // Connects unless the conversation is open, joining a connect already under way; raises
    // "<AgentType> could not connect: ..." when that fails or there is no secret to connect with.
    QCoro::Task<void> ensureConnected(std::optional<std::string> clientSecret);
    // Hides the base's: a disconnect also ends a connect still under way and frees the prompt.
    QCoro::Task<void> disconnect();

    // The output items of the final response; raises when the agent is not connected, is still
    // answering, the prompt cannot be sent, the connection goes or the time-out passes.
    QCoro::Task<std::vector<OpenAiItem>> processPrompt(std::string prompt);
    std::string enrichPrompt(const std::string& prompt) const;

    // Set while the conversation is open: the base's flag stays set after a disconnect.
    bool isConnected() const;
    const YoxAgentConfig& config() const { return m_config; }
    bool isAnswerDue() const { return m_answerDue; }
    bool isConnecting() const { return m_connecting; }

protected:
    QCoro::Task<Json> getSessionUpdateMessage() override;
    QCoro::Task<void> registerTools() override;
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage) override;
    QCoro::Task<void> onResponseDone(const OpenAiMessageServerResponseDone& event) override;
    // Not live any more: the next prompt connects again.
    void onConnectionLost(const realtime::ConnectorClosed& closed) override;
    QCoro::Task<void> onResponseCreated(const OpenAiMessageServerResponseCreated& event) override;
    QCoro::Task<void> onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event) override;
    bool endsTheWait(const OpenAiResponse& response) const override;

private:
    QCoro::Task<void> releaseAfterSecondTimeout(std::uint64_t prompt);
    void freePrompt();
    // Ends the waits of those who joined the connect under way.
    void settleJoiners(std::exception_ptr failure);
    bool belongsToPrompt(const OpenAiResponse& response) const;

    YoxAgentConfig m_config;
    realtime::AgentConnector* m_transport;
    BaseFunctionCallControllerImpl& m_calls;
    YoxAgentSystem& m_system;
    AgentTracer& m_tracer;
    std::function<std::string()> m_url;
    realtime::BaseAgentSettings m_settings;
    const InstrumentDefaultsPromptEnricher* m_enricher;

    bool m_answerDue = false;
    bool m_waiting = false;
    std::uint64_t m_prompt = 0;
    std::optional<std::vector<OpenAiItem>> m_finalOutput;
    // Whether the prompt's request span is still open: a tool turn is answered twice, and only
    // the first answer ends it.
    bool m_requestSpanOpen = false;
    // The prompt's conversation item, whether the service has created it, and the responses
    // created after it: only these answer the prompt.
    std::string m_promptItemId;
    bool m_promptItemCreated = false;
    std::unordered_set<std::string> m_promptResponses;
    std::uint64_t m_connection = 0;
    bool m_live = false;
    bool m_connecting = false;
    std::vector<std::shared_ptr<realtime::AgentWait>> m_joiners;
    // Expires with the agent; detached work checks it after each wait.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Answers the tools of a domain agent through the shared executor.
class DomainFunctionCallController : public BaseFunctionCallControllerImpl {
public:
    DomainFunctionCallController(LegacyToolExecutor& executor, AgentTracer& tracer,
                                 ClearConversationHistoryNotifier& notifier);

    // Always true: the fallback here, every other call through the executor.
    QCoro::Task<bool> handleFunctionCall(OpenAiItem item, std::optional<OpenAiUsage> usage,
                                         std::string spanKey) override;

private:
    LegacyToolExecutor& m_executor;
};

#define TANDREL_DOMAIN_CONTROLLER(Name)                                                                              \
    class Name final : public DomainFunctionCallController {                                                         \
    public:                                                                                                          \
        using DomainFunctionCallController::DomainFunctionCallController;                                            \
    };
TANDREL_DOMAIN_CONTROLLER(SessionFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(TrackFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(MidiFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(NavigationFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(RoutingFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(SoundFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(PluginFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(TransportFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(ViewFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(EditingFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(ImportExportFunctionCallController)
TANDREL_DOMAIN_CONTROLLER(YoxApplicationFunctionCallController)
#undef TANDREL_DOMAIN_CONTROLLER

#define TANDREL_SUB_AGENT(Name)                                                                                      \
    class Name final : public SubAgent {                                                                             \
    public:                                                                                                          \
        using SubAgent::SubAgent;                                                                                    \
        std::string agentType() const override { return #Name; }                                                     \
    };
TANDREL_SUB_AGENT(SessionAgent)
TANDREL_SUB_AGENT(MidiAgent)
TANDREL_SUB_AGENT(NavigationAgent)
TANDREL_SUB_AGENT(RoutingAgent)
TANDREL_SUB_AGENT(PluginAgent)
TANDREL_SUB_AGENT(TransportAgent)
TANDREL_SUB_AGENT(ViewAgent)
TANDREL_SUB_AGENT(EditingAgent)
TANDREL_SUB_AGENT(ImportExportAgent)
TANDREL_SUB_AGENT(YoxApplicationAgent)
#undef TANDREL_SUB_AGENT

// The two agents that make tracks get the instrument defaults with every prompt.
#define TANDREL_ENRICHED_SUB_AGENT(Name)                                                                             \
    class Name final : public SubAgent {                                                                             \
    public:                                                                                                          \
        Name(YoxAgentConfig config, std::unique_ptr<realtime::AgentConnector> connector,                             \
             BaseFunctionCallControllerImpl& controller, SubAgentServices services,                                  \
             const InstrumentDefaultsPromptEnricher& enricher)                                                       \
            : SubAgent(std::move(config), std::move(connector), controller, std::move(services), &enricher)          \
        {                                                                                                            \
        }                                                                                                            \
        std::string agentType() const override { return #Name; }                                                    \
    };
TANDREL_ENRICHED_SUB_AGENT(TrackAgent)
TANDREL_ENRICHED_SUB_AGENT(SoundAgent)
#undef TANDREL_ENRICHED_SUB_AGENT

} // namespace tandrel::agents
