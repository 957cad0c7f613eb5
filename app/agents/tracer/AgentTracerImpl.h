/*
 * Declares the tracer implementation and its options. AgentTracerImpl takes a telemetry Tracer to
 * start spans and a UserProfileSource for the user's id and email. It overrides each AgentTracer
 * event with a method that starts, annotates or ends a span. Open spans are held in eight
 * SpanSlots members, one per event kind, each capped by maxOpenSpansPerKind.
 */
#pragma once

#include "agents/runtime/AgentTracer.h"
#include "agents/tracer/SpanSlots.h"
#include "agents/tracer/UserProfileSource.h"
#include "core/telemetry/Tracer.h"

#include <functional>
#include <memory>
#include <string>

namespace tandrel::agents {

// Copied into the tracer at construction. The modelName provider is called again each time a span
// records the model.
struct AgentTracerOptions {
    // The realtime model name as the realtime service last heard it; unset reads "gpt-realtime".
    std::function<std::string()> modelName;
    // Open spans kept per kind before the oldest is ended.
    std::size_t maxOpenSpansPerKind = 32;
};

// The span recorder on the trace pipeline. Every operation catches and logs its own failures.
class AgentTracerImpl : public AgentTracer {
public:
    // By default, options has no model-name provider and a cap of 32 open spans per kind.
    AgentTracerImpl(std::shared_ptr<Tracer> tracer, std::shared_ptr<UserProfileSource> userProfile,
                    AgentTracerOptions options = {});

    QCoro::Task<void> onSystemConnectionStarted() override;
    void onSystemConnectionCompleted() override;
    void onAgentCreationStarted(const std::string& agentType) override;
    void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) override;
    void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) override;
    QCoro::Task<void> onUserRequestStarted(const std::string& sessionId,
                                           const std::optional<std::string>& message = std::nullopt) override;
    void onUserRequestInputAvailable(const std::string& transcript) override;
    void onOrchestratorConversationItemCreated(const std::string& itemId) override;
    void onUserRequestCompleted(const std::string& output, const OpenAiUsage* usage) override;
    // True while the user-request slot holds any span.
    bool hasOpenUserRequest() const override { return userRequest_.openCount() > 0; }
    void onSessionStateSent(const std::string& sessionId, const Json& payload) override;
    void onSessionStateProcessed() override;
    void onOrchestratorToolExecutionStarted(const std::string& payload, const std::string& callId,
                                            const std::string& toolName, const OpenAiUsage* usage) override;
    void onOrchestratorToolExecutionCompleted(const std::string& result,
                                              const std::optional<std::string>& callId = std::nullopt) override;
    void onSubAgentRequestStart(const std::string& agentType, const std::string& prompt) override;
    void onSubAgentResponseCompleted(const std::string& output, const OpenAiUsage* usage,
                                     const std::optional<std::string>& agentType = std::nullopt) override;
    void onSubAgentToolExecutionStarted(const std::string& agentType, const std::string& payload,
                                        const std::string& callId, const std::string& toolName,
                                        const OpenAiUsage* usage) override;
    void onSubAgentToolExecutionCompleted(const std::string& result,
                                          const std::optional<std::string>& callId = std::nullopt) override;
    void onCommandExecutionStarted(const std::string& argumentsJson, const std::string& commandClassName,
                                   const std::string& commandType) override;
    void onCommandExecutionCompleted(const std::string& resultJson, bool failed) override;

    const AgentTracerOptions& options() const { return options_; }

    // Written as the "version" attribute on the system-connection, user-request and session-state
    // spans.
    static constexpr const char* versionText = "v0.1.11.736 v0.1.11-release-b2";

private:
    std::string modelName() const;
    void setUsage(Span& span, const OpenAiUsage& usage) const;
    // Passes the parent context, or none for a root span, to the Tracer with the client span kind.
    std::shared_ptr<Span> start(const std::string& name, SpanAttributes attributes, const std::optional<SpanContext>& parent);

    std::shared_ptr<Tracer> tracer_;
    std::shared_ptr<UserProfileSource> userProfile_;
    AgentTracerOptions options_;

    // Each slot holds its kind of span from the start event to the completion event. The
    // connection, user-request, session-state and command slots use the empty string as key.
    SpanSlots systemConnection_;
    SpanSlots agentCreation_;
    SpanSlots userRequest_;
    SpanSlots sessionState_;
    SpanSlots orchestratorTool_;
    SpanSlots subAgentRequest_;
    SpanSlots subAgentTool_;
    SpanSlots command_;
};

// The eight "gen_ai.usage.*" counts of a realtime response's usage, in the order they are set.
std::vector<std::pair<std::string, std::int64_t>> usageAttributes(const OpenAiUsage& usage);

} // namespace tandrel::agents
