/*
 * Turns agent lifecycle events into telemetry spans arranged in a fixed tree. System-connection
 * and user-request spans are roots. Agent creation hangs under the system connection;
 * session-state and orchestrator-tool spans hang under the user request; a sub-agent request hangs
 * under the orchestrator tool, a sub-agent tool under that request, and a command under the
 * sub-agent tool. Each of the eight kinds keeps its open spans in its own SpanSlots, keyed by
 * agent type, call id or the empty string, so a completion event can find the span its start
 * created and end it. Every event runs inside guarded, so tracing errors are logged and never
 * reach the caller, and usage is split into cached and uncached token counts.
 */
#include "AgentTracerImpl.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "realtime/entities/RealtimeEntities.h"

#include <exception>

namespace tandrel::agents {

namespace {

// Tracing is bookkeeping: whatever goes wrong is logged and the caller goes on.
template <class F>
void guarded(const char* operation, F&& body) noexcept
{
    // Catches everything, not only std::exception, because the function is noexcept and an
    // escaping error would terminate the program.
    try {
        body();
    } catch (...) {
        // Even the warning is guarded: a failure while building or writing it is dropped, for the
        // same reason.
        try {
            LogService::w(std::string("AgentTracer.") + operation + " failed", errorText(std::current_exception()));
        } catch (...) {
        }
    }
}

// An unset token count reads as 0.
std::int64_t count(const std::optional<std::int64_t>& value)
{
    return value.value_or(0);
}

// Zero when the details or their cached part are absent, so the uncached counts then equal the
// totals.
std::int64_t cachedAudio(const std::optional<OpenAiTokenDetails>& details)
{
    return details && details->cachedTokensDetails ? count(details->cachedTokensDetails->audioTokens) : 0;
}

std::int64_t cachedText(const std::optional<OpenAiTokenDetails>& details)
{
    return details && details->cachedTokensDetails ? count(details->cachedTokensDetails->textTokens) : 0;
}

std::int64_t audio(const std::optional<OpenAiTokenDetails>& details)
{
    return details ? count(details->audioTokens) : 0;
}

std::int64_t text(const std::optional<OpenAiTokenDetails>& details)
{
    return details ? count(details->textTokens) : 0;
}

// Profile attributes are placed when the span starts (as "null") and filled in once the profile
// is read, so the span exists for its children even while the profile is on its way.
QCoro::Task<void> fillProfile(std::shared_ptr<Span> span, std::shared_ptr<UserProfileSource> source)
{
    // Without a span (its start failed) or a profile source there is nothing to fill, and the
    // placeholders stay.
    if (!span || !source)
        co_return;
    try {
        const auto user = co_await source->getUserProfileData();
        // No profile leaves the "null" placeholders in place. A profile with a missing id or email
        // writes "null" for that field.
        if (!user)
            co_return;
        span->setAttribute("user.id", user->id.value_or("null"));
        span->setAttribute("user.email", user->email.value_or("null"));
    } catch (...) {
        // A read failure only logs. The event methods await this coroutine, so throwing here would
        // reach their callers.
        LogService::w("AgentTracer: the user profile could not be read", errorText(std::current_exception()));
    }
}

} // namespace

// Uncached figures are totals minus cached ones. For example, 100 audio input tokens with 30
// cached give audio_input 70 and audio_cached_input 30. Output details are split the same way.
std::vector<std::pair<std::string, std::int64_t>> usageAttributes(const OpenAiUsage& usage)
{
    const auto& in = usage.inputTokenDetails;
    const auto& out = usage.outputTokenDetails;
    return {
        {"gen_ai.usage.audio_input", audio(in) - cachedAudio(in)},
        {"gen_ai.usage.audio_cached_input", cachedAudio(in)},
        {"gen_ai.usage.text_input", text(in) - cachedText(in)},
        {"gen_ai.usage.text_cached_input", cachedText(in)},
        {"gen_ai.usage.audio_output", audio(out) - cachedAudio(out)},
        {"gen_ai.usage.audio_cached_output", cachedAudio(out)},
        {"gen_ai.usage.text_output", text(out) - cachedText(out)},
        {"gen_ai.usage.text_cached_output", cachedText(out)},
    };
}

// Every slot kind gets the same cap from the options.
AgentTracerImpl::AgentTracerImpl(std::shared_ptr<Tracer> tracer, std::shared_ptr<UserProfileSource> userProfile,
                                 AgentTracerOptions options)
    : tracer_(std::move(tracer)),
      userProfile_(std::move(userProfile)),
      options_(std::move(options)),
      systemConnection_(options_.maxOpenSpansPerKind),
      agentCreation_(options_.maxOpenSpansPerKind),
      userRequest_(options_.maxOpenSpansPerKind),
      sessionState_(options_.maxOpenSpansPerKind),
      orchestratorTool_(options_.maxOpenSpansPerKind),
      subAgentRequest_(options_.maxOpenSpansPerKind),
      subAgentTool_(options_.maxOpenSpansPerKind),
      command_(options_.maxOpenSpansPerKind)
{
}

std::string AgentTracerImpl::modelName() const
{
    // An unset provider and an empty answer both fall back to the default name.
    if (options_.modelName) {
        auto name = options_.modelName();
        if (!name.empty())
            return name;
    }
    return "gpt-realtime";
}

void AgentTracerImpl::setUsage(Span& span, const OpenAiUsage& usage) const
{
    // The model attribute is written together with the usage, so tool spans started without usage
    // carry no model name.
    span.setAttribute("gen_ai.request.model", modelName());
    for (auto& [key, value] : usageAttributes(usage))
        span.setAttribute(key, value);
}

std::shared_ptr<Span> AgentTracerImpl::start(const std::string& name, SpanAttributes attributes,
                                             const std::optional<SpanContext>& parent)
{
    // A parent that never started (callers out of order) makes this span a root of its own
    // rather than losing it.
    return tracer_->startSpan(name, std::move(attributes), SpanKind::client, parent);
}

QCoro::Task<void> AgentTracerImpl::onSystemConnectionStarted()
{
    std::shared_ptr<Span> span;
    // The span is assigned through the reference capture so that fillProfile below can see it. If
    // start throws, it stays null.
    guarded("onSystemConnectionStarted", [&] {
        span = start("system_connection",
                     {{"user.id", std::string("null")},
                      {"user.email", std::string("null")},
                      {"langfuse.trace.name", std::string("session_creation")},
                      {"version", std::string(versionText)}},
                     std::nullopt);
        // The single system connection uses the empty key.
        systemConnection_.start("", span);
    });
    // Only locals from here on: the tracer may be gone when the profile arrives.
    co_await fillProfile(span, userProfile_);
}

void AgentTracerImpl::onSystemConnectionCompleted()
{
    guarded("onSystemConnectionCompleted", [&] {
        if (auto span = systemConnection_.take(std::nullopt))
            span->end();
    });
}

void AgentTracerImpl::onAgentCreationStarted(const std::string& agentType)
{
    guarded("onAgentCreationStarted", [&] {
        // The parent is the context of the open system-connection slot.
        auto span = start("create_agent " + agentType,
                          {{"gen_ai.operation.name", std::string("create_agent")},
                           {"gen_ai.provider.name", std::string("openai")},
                           {"gen_ai.agent.name", agentType},
                           {"gen_ai.request.model", modelName()}},
                          systemConnection_.parentContext());
        span->addEvent("agent_creation_start");
        agentCreation_.start(agentType, std::move(span));
    });
}

void AgentTracerImpl::onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId)
{
    guarded("onAgentCreationCompleted", [&] {
        // The realtime session id is passed only at completion, so it is attached just before the
        // span ends.
        if (auto span = agentCreation_.take(agentType)) {
            span->setAttribute("session.id", realtimeSessionId);
            span->addEvent("agent_creation_completed");
            span->end();
        }
    });
}

void AgentTracerImpl::onAgentUpdateSent(const std::string& agentType, const std::string& instructions)
{
    guarded("onAgentUpdateSent", [&] {
        // Uses find, not take: the creation span stays open until onAgentCreationCompleted ends
        // it.
        if (auto span = agentCreation_.find(agentType)) {
            span->addEvent("agent_update_sent");
            span->setAttribute("gen_ai.system_instructions", instructions);
        }
    });
}

QCoro::Task<void> AgentTracerImpl::onUserRequestStarted(const std::string& sessionId,
                                                        const std::optional<std::string>& message)
{
    std::shared_ptr<Span> span;
    guarded("onUserRequestStarted", [&] {
        // User id and email start as "null" placeholders, which fillProfile overwrites once the
        // profile arrives.
        SpanAttributes attributes{{"user.id", std::string("null")},
                                  {"user.email", std::string("null")},
                                  {"session.id", sessionId},
                                  {"langfuse.trace.name", std::string("invoke_agent")},
                                  {"gen_ai.operation.name", std::string("invoke_agent")},
                                  {"gen_ai.provider.name", std::string("openai")},
                                  {"langfuse.observation.type", std::string("generation")},
                                  {"gen_ai.agent.name", std::string("orchestrator")},
                                  {"gen_ai.request.model", modelName()},
                                  {"version", std::string(versionText)}};
        // A text message is the trace input from the start. Otherwise onUserRequestInputAvailable
        // supplies the transcript later.
        if (message)
            attributes.emplace_back("langfuse.trace.input", *message);
        span = start("invoke_agent orchestrator", std::move(attributes), std::nullopt);
        userRequest_.start("", span);
    });
    co_await fillProfile(span, userProfile_);
}

void AgentTracerImpl::onUserRequestInputAvailable(const std::string& transcript)
{
    guarded("onUserRequestInputAvailable", [&] {
        // Overwrites any input set at start with the transcript.
        if (auto span = userRequest_.find("")) {
            span->addEvent("input_available");
            span->setAttribute("langfuse.trace.input", transcript);
        }
    });
}

void AgentTracerImpl::onOrchestratorConversationItemCreated(const std::string& itemId)
{
    guarded("onOrchestratorConversationItemCreated", [&] {
        if (auto span = userRequest_.find(""))
            span->setAttribute("gen_ai.conversation.id", itemId);
    });
}

void AgentTracerImpl::onUserRequestCompleted(const std::string& output, const OpenAiUsage* usage)
{
    guarded("onUserRequestCompleted", [&] {
        // Usage is optional. Without it, the span keeps only the model name set at start.
        if (auto span = userRequest_.take(std::nullopt)) {
            if (usage)
                setUsage(*span, *usage);
            span->setAttribute("langfuse.trace.output", output);
            span->addEvent("agent_response_completed");
            span->end();
        }
    });
}

void AgentTracerImpl::onSessionStateSent(const std::string& sessionId, const Json& payload)
{
    guarded("onSessionStateSent", [&] {
        // The payload is serialized compactly, with invalid UTF-8 replaced instead of raising, so
        // an odd payload cannot stop the span from being created.
        auto span = start("send_session_state orchestrator",
                          {{"session.id", sessionId},
                           {"langfuse.trace.name", std::string("send_session_state")},
                           {"gen_ai.operation.name", std::string("send_session_state")},
                           {"gen_ai.provider.name", std::string("openai")},
                           {"langfuse.observation.type", std::string("embedding")},
                           {"gen_ai.agent.name", std::string("orchestrator")},
                           {"payload", payload.dump(-1, ' ', false, Json::error_handler_t::replace)},
                           {"gen_ai.request.model", modelName()},
                           {"version", std::string(versionText)}},
                          userRequest_.parentContext());
        sessionState_.start("", std::move(span));
    });
}

void AgentTracerImpl::onSessionStateProcessed()
{
    guarded("onSessionStateProcessed", [&] {
        if (auto span = sessionState_.take(std::nullopt))
            span->end();
    });
}

void AgentTracerImpl::onOrchestratorToolExecutionStarted(const std::string& payload, const std::string& callId,
                                                         const std::string& toolName, const OpenAiUsage* usage)
{
    guarded("onOrchestratorToolExecutionStarted", [&] {
        // Keyed by the call id, so concurrent tool calls each end their own span.
        auto span = start("execute_tool " + toolName,
                          {{"langfuse.trace.name", std::string("run_agent_tool")},
                           {"gen_ai.operation.name", std::string("execute_tool")},
                           {"gen_ai.agent.name", std::string("orchestrator")},
                           {"gen_ai.tool.call.id", callId},
                           {"gen_ai.tool.type", std::string("function")},
                           {"langfuse.observation.type", std::string("chain")},
                           {"payload", payload}},
                          userRequest_.parentContext());
        if (usage)
            setUsage(*span, *usage);
        orchestratorTool_.start(callId, std::move(span));
    });
}

void AgentTracerImpl::onOrchestratorToolExecutionCompleted(const std::string& result,
                                                           const std::optional<std::string>& callId)
{
    guarded("onOrchestratorToolExecutionCompleted", [&] {
        if (auto span = orchestratorTool_.take(callId)) {
            span->setAttribute("result", result);
            span->addEvent("agent_tool_call_completed");
            span->end();
        }
    });
}

void AgentTracerImpl::onSubAgentRequestStart(const std::string& agentType, const std::string& prompt)
{
    guarded("onSubAgentRequestStart", [&] {
        // The sub-agent request nests under the orchestrator-tool slot's parent context and is
        // keyed by agent type.
        auto span = start("invoke_agent " + agentType,
                          {{"langfuse.trace.name", std::string("invoke_agent")},
                           {"gen_ai.operation.name", std::string("invoke_agent")},
                           {"gen_ai.provider.name", std::string("openai")},
                           {"gen_ai.agent.name", agentType},
                           {"agent_request", prompt}},
                          orchestratorTool_.parentContext());
        subAgentRequest_.start(agentType, std::move(span));
    });
}

void AgentTracerImpl::onSubAgentResponseCompleted(const std::string& output, const OpenAiUsage* usage,
                                                  const std::optional<std::string>& agentType)
{
    guarded("onSubAgentResponseCompleted", [&] {
        // When given, agentType selects which sub-agent's span ends.
        if (auto span = subAgentRequest_.take(agentType)) {
            if (usage)
                setUsage(*span, *usage);
            span->setAttribute("langfuse.trace.output", output);
            span->addEvent("agent_response_completed");
            span->end();
        }
    });
}

void AgentTracerImpl::onSubAgentToolExecutionStarted(const std::string& agentType, const std::string& payload,
                                                     const std::string& callId, const std::string& toolName,
                                                     const OpenAiUsage* usage)
{
    guarded("onSubAgentToolExecutionStarted", [&] {
        // Keyed by call id, like orchestrator tools, but nested under the sub-agent request slot's
        // context.
        auto span = start("execute_sub_agent_tool " + toolName,
                          {{"langfuse.trace.name", std::string("run_sub_agent_tool")},
                           {"gen_ai.operation.name", std::string("execute_sub_agent_tool")},
                           {"gen_ai.agent.name", agentType},
                           {"gen_ai.tool.call.id", callId},
                           {"gen_ai.tool.type", std::string("function")},
                           {"payload", payload}},
                          subAgentRequest_.parentContext());
        if (usage)
            setUsage(*span, *usage);
        subAgentTool_.start(callId, std::move(span));
    });
}

void AgentTracerImpl::onSubAgentToolExecutionCompleted(const std::string& result,
                                                       const std::optional<std::string>& callId)
{
    guarded("onSubAgentToolExecutionCompleted", [&] {
        if (auto span = subAgentTool_.take(callId)) {
            span->setAttribute("result", result);
            span->addEvent("agent_tool_call_completed");
            span->end();
        }
    });
}

void AgentTracerImpl::onCommandExecutionStarted(const std::string& argumentsJson, const std::string& commandClassName,
                                                const std::string& commandType)
{
    guarded("onCommandExecutionStarted", [&] {
        // Commands nest under the sub-agent-tool slot's context and all share the empty key.
        auto span = start("execute_command " + commandClassName,
                          {{"langfuse.trace.name", std::string("execute_command")},
                           {"gen_ai.operation.name", std::string("execute_command")},
                           {"gen_ai.tool.type", std::string("function")},
                           {"command.arguments", argumentsJson},
                           {"command.type", commandType}},
                          subAgentTool_.parentContext());
        command_.start("", std::move(span));
    });
}

void AgentTracerImpl::onCommandExecutionCompleted(const std::string& resultJson, bool failed)
{
    guarded("onCommandExecutionCompleted", [&] {
        if (auto span = command_.take(std::nullopt)) {
            span->setAttribute("result", resultJson);
            // A failed command is typed "guardrail", a successful one "tool".
            span->setAttribute("langfuse.observation.type", std::string(failed ? "guardrail" : "tool"));
            span->addEvent("command_execution_completed");
            span->end();
        }
    });
}

} // namespace tandrel::agents
