/*
 * Provides a concrete BaseAgent for the tests, built on the hook doubles, whose overrides write to
 * public fields that the tests read directly. During setup the agent sends the public
 * sessionUpdate JSON, and each call to registerTools adds one to registerToolsCalls. Each function
 * call is added to handledCalls first; it then throws if its name is in failingCalls, or else
 * sends a function_call_output item through sendMessage. handleFrame makes the protected
 * server-message entry point public, so a test can push a frame and await its handling without
 * going through the connector's stream.
 */
#pragma once

#include "core/errors/AppError.h"
#include "realtime/agent/BaseAgent.h"
#include "support/agents/AgentHookDoubles.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tandrel::realtime::test {

// A concrete agent for the tests: a fixed session update, counted tool registration, and
// function calls that are recorded and answered with an output item, or fail by name.
class TestAgent : public BaseAgent {
public:
    struct HandledCall {
        OpenAiItem call;
        std::optional<OpenAiUsage> usage;
    };

    // When withSessionUsage is false, BaseAgent receives a null session usage hook instead of the
    // address of the double's sessionUsage.
    TestAgent(std::unique_ptr<AgentConnector> connector, tandrel::test::AgentHookDoubles& hooks,
              bool withSessionUsage = true, BaseAgentSettings settings = {})
        : BaseAgent(std::move(connector), hooks.controller, hooks.costs, hooks.sessionPass, hooks.tracer,
                    withSessionUsage ? &hooks.sessionUsage : nullptr, settings)
    {
    }

    std::string agentType() const override { return "TestAgent"; }

    Json sessionUpdate = Json::parse(
        R"({"type":"session.update","session":{"modalities":["text"],"instructions":"Answer briefly."}})");
    int registerToolsCalls = 0;
    std::vector<HandledCall> handledCalls;
    std::set<std::string> failingCalls;   // function names whose handling fails
    bool failOnSpeechStarted = false;     // the overridden handler fails
    std::vector<ConnectorClosed> lostConnections;

    QCoro::Task<void> handleFrame(std::string frame) { return handleServerMessage(std::move(frame)); }

protected:
    void onConnectionLost(const ConnectorClosed& closed) override { lostConnections.push_back(closed); }
    QCoro::Task<Json> getSessionUpdateMessage() override { co_return Json(sessionUpdate); } // a copy: the task moves its value
    QCoro::Task<void> registerTools() override
    {
        ++registerToolsCalls;
        co_return;
    }
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage) override
    {
        // The call is recorded before the failure check, so a call that fails by name still shows
        // up in handledCalls with its usage.
        handledCalls.push_back({call, usage});
        if (failingCalls.count(call.name.value_or("")))
            throw AppError("the tool broke");
        Json output = Json::object();
        output["type"] = "conversation.item.create";
        output["item"] = Json{{"type", "function_call_output"},
                              {"call_id", call.functionCallId.value_or("")},
                              {"output", R"({"success":true,"message":"done"})"}};
        co_await sendMessage(output.dump());
    }
    QCoro::Task<void> onInputAudioBufferSpeechStarted(const OpenAiMessageServerInputAudioBufferSpeechStarted& event) override
    {
        if (failOnSpeechStarted)
            throw AppError("speech handler broke");
        // The base handler runs only when the failure flag is unset; otherwise the exception
        // leaves before the base handler is reached.
        co_await BaseAgent::onInputAudioBufferSpeechStarted(event);
    }
};

} // namespace tandrel::realtime::test
