/*
 * Tracer double: each hook appends one line to `calls` and then, when `forwardTo` is set, passes
 * the same arguments on to that tracer. Besides the log it keeps state that tests check: whether a
 * user request is open, and three lists of span keys. The tool start hooks and the sub-agent
 * request hook add keys to these lists, and the matching completion hooks remove them through
 * `close`. A completion whose key is not open goes to `strayCompletions`, so a test can check that
 * every span closed and that none closed twice.
 */
#pragma once

#include "agents/runtime/AgentTracer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tandrel::test {

// Every trace call as one line: "started <type>", "completed <type> <session>",
// "update <type> <instructions>"; the other operations as their name and first text argument.
// A completing call with a key must name a span opened under that key: one that does not is
// listed in `strayCompletions` as "<kind> <key>", the way a span that never ends shows.
class RecordingAgentTracer : public agents::AgentTracer {
public:
    QCoro::Task<void> onSystemConnectionStarted() override
    {
        // The line is recorded before forwarding, so it is in `calls` even when the forwarded call
        // throws.
        calls.push_back("systemConnectionStarted");
        // The coroutine hooks await the forwarded call, so their task ends only when the forwarded
        // one does.
        if (forwardTo)
            co_await forwardTo->onSystemConnectionStarted();
    }
    void onSystemConnectionCompleted() override
    {
        calls.push_back("systemConnectionCompleted");
        if (forwardTo)
            forwardTo->onSystemConnectionCompleted();
    }

    void onAgentCreationStarted(const std::string& agentType) override
    {
        calls.push_back("started " + agentType);
        if (forwardTo)
            forwardTo->onAgentCreationStarted(agentType);
    }
    void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) override
    {
        // For agent type "a" and session "s1" the line is "completed a s1".
        calls.push_back("completed " + agentType + " " + realtimeSessionId);
        if (forwardTo)
            forwardTo->onAgentCreationCompleted(agentType, realtimeSessionId);
    }
    void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) override
    {
        calls.push_back("update " + agentType + " " + instructions);
        if (forwardTo)
            forwardTo->onAgentUpdateSent(agentType, instructions);
    }

    QCoro::Task<void> onUserRequestStarted(const std::string& sessionId,
                                           const std::optional<std::string>& message) override
    {
        calls.push_back("userRequestStarted " + sessionId);
        // This is a flag, not a count: two starts and one completion leave no open request.
        userRequestOpen = true;
        if (forwardTo)
            co_await forwardTo->onUserRequestStarted(sessionId, message);
    }
    void onUserRequestInputAvailable(const std::string& transcript) override
    {
        calls.push_back("userRequestInput " + transcript);
        if (forwardTo)
            forwardTo->onUserRequestInputAvailable(transcript);
    }
    void onOrchestratorConversationItemCreated(const std::string& itemId) override
    {
        calls.push_back("orchestratorItemCreated " + itemId);
        if (forwardTo)
            forwardTo->onOrchestratorConversationItemCreated(itemId);
    }
    void onUserRequestCompleted(const std::string& output, const OpenAiUsage* usage) override
    {
        // Only the output goes into the line; usage is passed on to `forwardTo` but not recorded.
        calls.push_back("userRequestCompleted " + output);
        userRequestOpen = false;
        if (forwardTo)
            forwardTo->onUserRequestCompleted(output, usage);
    }
    bool hasOpenUserRequest() const override { return userRequestOpen; }

    void onSessionStateSent(const std::string& sessionId, const Json& payload) override
    {
        calls.push_back("sessionStateSent " + sessionId);
        if (forwardTo)
            forwardTo->onSessionStateSent(sessionId, payload);
    }
    void onSessionStateProcessed() override
    {
        calls.push_back("sessionStateProcessed");
        if (forwardTo)
            forwardTo->onSessionStateProcessed();
    }

    void onOrchestratorToolExecutionStarted(const std::string& payload, const std::string& callId,
                                            const std::string& toolName, const OpenAiUsage* usage) override
    {
        calls.push_back("orchestratorToolStarted " + toolName + " " + callId);
        // Keyed by call id. A call id started twice is listed twice, and each keyed completion
        // removes the oldest one.
        openOrchestratorTools.push_back(callId);
        if (forwardTo)
            forwardTo->onOrchestratorToolExecutionStarted(payload, callId, toolName, usage);
    }
    void onOrchestratorToolExecutionCompleted(const std::string& result,
                                              const std::optional<std::string>& callId) override
    {
        // The call id is not part of the line; it is used only to close the span.
        calls.push_back("orchestratorToolCompleted " + result);
        close(openOrchestratorTools, "orchestratorTool", callId);
        if (forwardTo)
            forwardTo->onOrchestratorToolExecutionCompleted(result, callId);
    }

    void onSubAgentRequestStart(const std::string& agentType, const std::string& prompt) override
    {
        calls.push_back("subAgentRequestStart " + agentType);
        // Sub-agent requests are keyed by agent type, so a completion that names a type closes the
        // oldest open request of that type.
        openSubAgentRequests.push_back(agentType);
        if (forwardTo)
            forwardTo->onSubAgentRequestStart(agentType, prompt);
    }
    void onSubAgentResponseCompleted(const std::string& output, const OpenAiUsage* usage,
                                     const std::optional<std::string>& agentType) override
    {
        calls.push_back("subAgentResponseCompleted " + output);
        close(openSubAgentRequests, "subAgentRequest", agentType);
        if (forwardTo)
            forwardTo->onSubAgentResponseCompleted(output, usage, agentType);
    }
    void onSubAgentToolExecutionStarted(const std::string& agentType, const std::string& payload,
                                        const std::string& callId, const std::string& toolName,
                                        const OpenAiUsage* usage) override
    {
        // The line holds the agent type, tool name and call id, in that order.
        calls.push_back("subAgentToolStarted " + agentType + " " + toolName + " " + callId);
        openSubAgentTools.push_back(callId);
        if (forwardTo)
            forwardTo->onSubAgentToolExecutionStarted(agentType, payload, callId, toolName, usage);
    }
    void onSubAgentToolExecutionCompleted(const std::string& result, const std::optional<std::string>& callId) override
    {
        calls.push_back("subAgentToolCompleted " + result);
        close(openSubAgentTools, "subAgentTool", callId);
        if (forwardTo)
            forwardTo->onSubAgentToolExecutionCompleted(result, callId);
    }

    void onCommandExecutionStarted(const std::string& argumentsJson, const std::string& commandClassName,
                                   const std::string& commandType) override
    {
        calls.push_back("commandStarted " + commandClassName);
        if (forwardTo)
            forwardTo->onCommandExecutionStarted(argumentsJson, commandClassName, commandType);
    }
    void onCommandExecutionCompleted(const std::string& resultJson, bool failed) override
    {
        // Only the failed flag is recorded, as "failed" or "ok"; the result JSON is not.
        calls.push_back(std::string("commandCompleted ") + (failed ? "failed" : "ok"));
        if (forwardTo)
            forwardTo->onCommandExecutionCompleted(resultJson, failed);
    }

    std::vector<std::string> calls;
    bool userRequestOpen = false;
    // A real tracer that gets every call too, for tests of the spans the calls make.
    agents::AgentTracer* forwardTo = nullptr;
    // Each entry is "<kind> <key>", for example "subAgentTool c9".
    std::vector<std::string> strayCompletions;
    // The keys of the spans opened and not yet completed, oldest first.
    std::vector<std::string> openOrchestratorTools;
    std::vector<std::string> openSubAgentRequests;
    std::vector<std::string> openSubAgentTools;

private:
    // The same rule as the real tracer: a key names its span, no key the newest open one.
    void close(std::vector<std::string>& open, const char* kind, const std::optional<std::string>& key)
    {
        // With no key, the newest open span closes. With none open, nothing happens and nothing
        // counts as stray.
        if (!key) {
            if (!open.empty())
                open.pop_back();
            return;
        }
        const auto found = std::find(open.begin(), open.end(), *key);
        // Example: with open {"c1"}, a completion keyed "c9" adds "orchestratorTool c9" and leaves
        // "c1" open.
        if (found == open.end()) {
            strayCompletions.push_back(std::string(kind) + " " + *key);
            return;
        }
        // erase keeps the order of the remaining keys, so "oldest first" still holds.
        open.erase(found);
    }
};

} // namespace tandrel::test
