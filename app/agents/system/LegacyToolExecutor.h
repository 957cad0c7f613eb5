#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "agents/runtime/AgentTracer.h"
#include "agents/system/AgentIntegrationImpl.h"
#include "agents/system/ClearConversationHistoryNotifier.h"
#include "realtime/entities/RealtimeEntities.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

class SessionPassImpl;

// Runs one function call of a model through the agent integration and answers it in the
// conversation it came from, then applies the rules that follow particular tools.
class LegacyToolExecutor {
public:
    // Sends one client event through the calling agent's connection.
    using SendFunction = std::function<QCoro::Task<void>(std::string text)>;
    // The orchestrator's session update; the argument asks for a response.
    using SessionUpdateFunction = std::function<QCoro::Task<void>(bool requestResponse)>;

    static constexpr const char* recordingStopInstruction =
        "After completion of the recording - ask user if he want to quantize a midi, and if so quantize the last "
        "created clips and say their names";

    LegacyToolExecutor(AgentIntegrationImpl& integration, std::shared_ptr<DAWFacade> facade, SessionPassImpl& sessionPass,
                       AgentTracer& tracer, ClearConversationHistoryNotifier& notifier,
                       OrchestratorAgentRepository& orchestratorRepository);

    // Answers the call with exactly one output; never raises. `subAgentSpanKey` is the key of the
    // sub-agent's tool span the output completes; the orchestrator's calls pass none, its
    // controller ends their span itself.
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem item, SendFunction send,
                                             SessionUpdateFunction sendSessionUpdate = nullptr,
                                             std::optional<std::string> subAgentSpanKey = std::nullopt);

    static bool isSessionResetTool(const std::string& name);

private:
    QCoro::Task<void> run(OpenAiItem item, SendFunction send, SessionUpdateFunction sendSessionUpdate,
                          std::optional<std::string> subAgentSpanKey);
    void reportOutput(const std::string& output, const std::optional<std::string>& subAgentSpanKey);

    AgentIntegrationImpl& m_integration;
    std::shared_ptr<DAWFacade> m_facade;
    SessionPassImpl& m_sessionPass;
    AgentTracer& m_tracer;
    ClearConversationHistoryNotifier& m_notifier;
    OrchestratorAgentRepository& m_orchestratorRepository;
};

} // namespace tandrel::agents
