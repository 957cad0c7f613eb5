/*
 * Gives each function-call controller the base behaviour around its agent. It holds a non-owning
 * agent pointer checked through a weak liveness token, and a subscription to the clear-history
 * notifier. That subscription is made on creation or connection and cancelled on disconnect.
 * handleFunctionCall claims only "handleFallback". handleFallback parses the arguments, builds a
 * message, sends the output through the agent's guarded sender, and completes the call's span on
 * every path.
 */
#include "agents/subagents/BaseFunctionCallControllerImpl.h"

#include "agents/records/AgentRecords.h"
#include "realtime/agent/BaseAgent.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

namespace tandrel::agents {

namespace {

std::optional<std::string> optionalText(const Json& arguments, const char* key)
{
    // A missing key and a value that is not a string are both treated as absent.
    auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

Json textOrNull(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

BaseFunctionCallControllerImpl::BaseFunctionCallControllerImpl(AgentTracer& tracer,
                                                               ClearConversationHistoryNotifier& notifier)
    : m_tracer(tracer), m_notifier(notifier)
{
}

void BaseFunctionCallControllerImpl::subscribeToClearing()
{
    // Skips when already subscribed, so creation followed by connection subscribes only once, and
    // when there is no live agent.
    if (m_clearSubscription.active() || !agent())
        return;
    m_clearSubscription = m_notifier.stream().listen([this](const ClearConversationHistoryNotifier::ClearEvent&) {
        // The agent is checked again when the event arrives, because it may have gone since
        // subscribing. The clear is run detached, because the listener cannot await.
        if (auto* target = agent())
            runDetached(target->clearPreviousConversationHistory());
    });
}

void BaseFunctionCallControllerImpl::onAgentCreated(realtime::BaseAgent& agent)
{
    m_agent = &agent;
    // The liveness token is stored before subscribing, because subscribeToClearing checks agent(),
    // which is null until the token is live.
    m_agentAlive = agent.liveness();
    subscribeToClearing();
}

void BaseFunctionCallControllerImpl::onAgentConnected()
{
    subscribeToClearing();
}

void BaseFunctionCallControllerImpl::onAgentDisconnected(realtime::BaseAgent&)
{
    m_clearSubscription.cancel();
}

QCoro::Task<bool> BaseFunctionCallControllerImpl::handleFunctionCall(OpenAiItem item, std::optional<OpenAiUsage>,
                                                                    std::string spanKey)
{
    // A call with no name compares as "" and is left to the caller.
    if (item.name.value_or("") != "handleFallback")
        co_return false;
    co_await handleFallback(std::move(item), std::move(spanKey));
    co_return true;
}

// Every way out ends the call's own span under the key it was opened with, and only that span:
// the main conversation's tool span is still waiting for this sub-agent and is its controller's.
QCoro::Task<void> BaseFunctionCallControllerImpl::handleFallback(OpenAiItem item, std::string spanKey)
{
    if (!item.arguments) {
        LogService::w("handleFallback called without arguments");
        // Nothing is sent, so the span has no output to show.
        m_tracer.onSubAgentToolExecutionCompleted("", spanKey);
        co_return;
    }
    const std::string callId = item.functionCallId.value_or("");
    // The answer may come after the agent has gone: it is then dropped, never sent through it.
    realtime::BaseAgent::SendFunction send;
    // The sender is taken once, before any await, so a later loss of the agent cannot leave a
    // dangling pointer in use.
    if (auto* target = agent())
        send = target->guardedSender();
    std::string error;
    std::string output;
    bool sending = false;
    try {
        const Json arguments = json::parse(*item.arguments);
        if (!arguments.is_object())
            throw FormatError(std::string("The arguments are not a JSON object but ") + json::typeName(arguments));
        const auto originalRequest = optionalText(arguments, "originalRequest");
        const auto failedAgent = optionalText(arguments, "failedAgent");
        const auto reason = optionalText(arguments, "reason");
        const auto alternative = optionalText(arguments, "alternativeApproach");
        LogService::i("Orchestrator handling fallback: " + failedAgent.value_or("null") +
                      " failed with: " + reason.value_or("null"));

        // Example: with only reason "timeout" given, the message is "Let me try a different
        // approach.\nIssue encountered: timeout".
        std::string message = alternative.value_or("Let me try a different approach.");
        if (originalRequest)
            message += "\n\nOriginal request: " + *originalRequest;
        if (reason)
            message += "\nIssue encountered: " + *reason;

        ToolResult result;
        result.success = true;
        result.data = Json::object();
        result.data["message"] = message;
        result.data["handled"] = true;
        result.data["originalRequest"] = textOrNull(originalRequest);
        result.data["failedAgent"] = textOrNull(failedAgent);
        result.data["reason"] = textOrNull(reason);
        output = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, result));
        // With no agent the output is already built but not sent; the error path then completes
        // the span with the failure text instead.
        if (!send)
            throw StateError("The controller has no agent");
        // Set just before sending, so any error after this point may come after the answer went
        // out.
        sending = true;
        co_await send(output);
        m_tracer.onSubAgentToolExecutionCompleted(output, spanKey);
        co_return;
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (sending) {
        // The answer may have gone out; a second one would answer the call twice.
        LogService::e("Error sending the fallback answer", error);
        m_tracer.onSubAgentToolExecutionCompleted(output, spanKey);
        co_return;
    }
    LogService::e("Error handling fallback tool: " + error, error, currentStackTrace());
    ToolResult failed;
    failed.success = false;
    failed.data = Json{{"error", "Failed to handle fallback: " + error}};
    const std::string failure = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, failed));
    try {
        // When there is no sender the failure is not sent, but the span below is still completed
        // with it.
        if (send)
            co_await send(failure);
    } catch (...) {
        LogService::e("Error sending the fallback failure", errorText(std::current_exception()));
    }
    m_tracer.onSubAgentToolExecutionCompleted(failure, spanKey);
}

} // namespace tandrel::agents
