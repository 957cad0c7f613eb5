#pragma once

#include "agents/runtime/AgentTracer.h"

#include <string>
#include <vector>

namespace tandrel::test {

// Every trace call as one line: "started <type>", "completed <type> <session>",
// "update <type> <instructions>"; the other operations as their name and first text argument.
class RecordingAgentTracer : public agents::AgentTracer {
public:
    QCoro::Task<void> onSystemConnectionStarted() override
    {
        calls.push_back("systemConnectionStarted");
        co_return;
    }
    void onSystemConnectionCompleted() override { calls.push_back("systemConnectionCompleted"); }

    void onAgentCreationStarted(const std::string& agentType) override { calls.push_back("started " + agentType); }
    void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) override
    {
        calls.push_back("completed " + agentType + " " + realtimeSessionId);
    }
    void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) override
    {
        calls.push_back("update " + agentType + " " + instructions);
    }

    QCoro::Task<void> onUserRequestStarted(const std::string& sessionId, const std::optional<std::string>&) override
    {
        calls.push_back("userRequestStarted " + sessionId);
        userRequestOpen = true;
        co_return;
    }
    void onUserRequestInputAvailable(const std::string& transcript) override
    {
        calls.push_back("userRequestInput " + transcript);
    }
    void onOrchestratorConversationItemCreated(const std::string& itemId) override
    {
        calls.push_back("orchestratorItemCreated " + itemId);
    }
    void onUserRequestCompleted(const std::string& output, const OpenAiUsage*) override
    {
        calls.push_back("userRequestCompleted " + output);
        userRequestOpen = false;
    }
    bool hasOpenUserRequest() const override { return userRequestOpen; }

    void onSessionStateSent(const std::string& sessionId, const Json&) override
    {
        calls.push_back("sessionStateSent " + sessionId);
    }
    void onSessionStateProcessed() override { calls.push_back("sessionStateProcessed"); }

    void onOrchestratorToolExecutionStarted(const std::string&, const std::string& callId, const std::string& toolName,
                                            const OpenAiUsage*) override
    {
        calls.push_back("orchestratorToolStarted " + toolName + " " + callId);
    }
    void onOrchestratorToolExecutionCompleted(const std::string& result, const std::optional<std::string>&) override
    {
        calls.push_back("orchestratorToolCompleted " + result);
    }

    void onSubAgentRequestStart(const std::string& agentType, const std::string&) override
    {
        calls.push_back("subAgentRequestStart " + agentType);
    }
    void onSubAgentResponseCompleted(const std::string& output, const OpenAiUsage*,
                                     const std::optional<std::string>&) override
    {
        calls.push_back("subAgentResponseCompleted " + output);
    }
    void onSubAgentToolExecutionStarted(const std::string& agentType, const std::string&, const std::string& callId,
                                        const std::string& toolName, const OpenAiUsage*) override
    {
        calls.push_back("subAgentToolStarted " + agentType + " " + toolName + " " + callId);
    }
    void onSubAgentToolExecutionCompleted(const std::string& result, const std::optional<std::string>&) override
    {
        calls.push_back("subAgentToolCompleted " + result);
    }

    void onCommandExecutionStarted(const std::string&, const std::string& commandClassName,
                                   const std::string&) override
    {
        calls.push_back("commandStarted " + commandClassName);
    }
    void onCommandExecutionCompleted(const std::string&, bool failed) override
    {
        calls.push_back(std::string("commandCompleted ") + (failed ? "failed" : "ok"));
    }

    std::vector<std::string> calls;
    bool userRequestOpen = false;
};

} // namespace tandrel::test
