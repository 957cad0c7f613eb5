// The fallback tool's span in a sub-agent: whatever becomes of the answer (sent, refused, not
// sent, no arguments, the agent gone), the call's own span ends under the key the agent opened it
// with, and the main conversation's tool span that waits for the sub-agent is left to its own end.

#include "SystemTestSupport.h"

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "agents/subagents/SubAgent.h"
#include "agents/tracer/AgentTracerImpl.h"
#include "core/errors/AppError.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"
#include "realtime/connector/FakeAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/agents/AgentHookDoubles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using namespace agents;

class NoUser : public UserProfileSource {
public:
    QCoro::Task<std::optional<TracedUser>> getUserProfileData() override { co_return std::nullopt; }
};

// Also notes the key each tool span is ended under: an end without one shows as "<none>".
class KeyNotingTracer : public RecordingAgentTracer {
public:
    void onOrchestratorToolExecutionCompleted(const std::string& result, const std::optional<std::string>& key) override
    {
        ends.push_back("orchestratorTool " + key.value_or("<none>"));
        RecordingAgentTracer::onOrchestratorToolExecutionCompleted(result, key);
    }
    void onSubAgentToolExecutionCompleted(const std::string& result, const std::optional<std::string>& key) override
    {
        ends.push_back("subAgentTool " + key.value_or("<none>"));
        RecordingAgentTracer::onSubAgentToolExecutionCompleted(result, key);
    }

    std::vector<std::string> ends;
};

// A track agent whose calls the test hands in the way its responses would.
class CallableTrackAgent final : public SubAgent {
public:
    using SubAgent::SubAgent;
    using SubAgent::handleFunctionCallDone;
    std::string agentType() const override { return "TrackAgent"; }
};

enum class Link { open, closed, agentGone };

struct FallbackCase {
    const char* name;
    std::optional<std::string> callId;
    std::optional<std::string> arguments;
    Link link;
    bool sent;
    // The "success" of the output the span shows; none: the span shows an empty result.
    std::optional<bool> success;
};

const std::string kArguments =
    R"({"originalRequest":"mute the kick","failedAgent":"TrackAgent","reason":"no track named Kick"})";

std::ostream& operator<<(std::ostream& out, const FallbackCase& c)
{
    return out << c.name;
}

const FinishedSpan* spanNamed(const std::vector<FinishedSpan>& spans, const std::string& name)
{
    const FinishedSpan* found = nullptr;
    for (const auto& span : spans)
        if (span.name == name) {
            EXPECT_EQ(found, nullptr) << "two spans named " << name;
            found = &span;
        }
    return found;
}

std::string textOf(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key && std::holds_alternative<std::string>(value))
            return std::get<std::string>(value);
    return "<absent>";
}

class FallbackSpanTest : public ::testing::TestWithParam<FallbackCase> {
protected:
    FallbackSpanTest()
    {
        tracer.forwardTo = &realTracer;
        auto connector = std::make_unique<realtime::test::FakeAgentConnector>();
        transport = connector.get();
        SubAgentServices services{env.system, hooks.costs, hooks.sessionPass, tracer, &hooks.sessionUsage,
                                  [] { return std::string("wss://127.0.0.1:9/v1/realtime"); }};
        agent = std::make_unique<CallableTrackAgent>(
            YoxAgentConfig("tandrelTrackManager", "Tracks", "You manage tracks.", {}, {}), std::move(connector),
            controller, std::move(services));
    }
    ~FallbackSpanTest() override { tracer.forwardTo = nullptr; }

    // The spans the agent's run started when the model called the fallback tool.
    void openMainConversationSpans()
    {
        tracer.onOrchestratorToolExecutionStarted("runTrackAgent call", "item_main", "runTrackAgent", nullptr);
        tracer.onSubAgentRequestStart("TrackAgent", "mute the kick");
    }

    std::string keyStarted() const
    {
        const std::string prefix = "subAgentToolStarted TrackAgent handleFallback ";
        std::string key = "<not started>";
        for (const auto& line : tracer.calls)
            if (line.rfind(prefix, 0) == 0)
                key = line.substr(prefix.size());
        return key;
    }

    SystemEnvironment env;
    LogCapture log;
    AgentHookDoubles hooks;
    std::shared_ptr<InMemorySpanExporter> exporter = std::make_shared<InMemorySpanExporter>();
    TracerProvider provider{{{"service.name", std::string("tandrel-tests")}},
                            {std::make_shared<SimpleSpanProcessor>(exporter)}};
    AgentTracerImpl realTracer{provider.getTracer("agent_tracer"), std::make_shared<NoUser>()};
    KeyNotingTracer tracer;
    ClearConversationHistoryNotifier notifier;
    OrchestratorAgentRepositoryImpl repository;
    LegacyToolExecutor executor{env.integration, env.facade, SessionPassImpl::instance(), tracer, notifier, repository};
    TrackFunctionCallController controller{executor, tracer, notifier};
    realtime::test::FakeAgentConnector* transport = nullptr;
    std::unique_ptr<CallableTrackAgent> agent;
};

TEST_P(FallbackSpanTest, TheCallsSpanEndsUnderItsKeyAndTheMainSpanWaitsForItsOwnEnd)
{
    const FallbackCase& c = GetParam();
    if (c.link != Link::closed)
        run(transport->connect("wss://127.0.0.1:9/v1/realtime", "gpt-realtime", "ek_test"));
    openMainConversationSpans();

    OpenAiItem call;
    call.id = "item_fb";
    call.type = "function_call";
    call.status = "completed";
    call.name = "handleFallback";
    call.functionCallId = c.callId;
    call.arguments = c.arguments;
    if (c.link == Link::agentGone) {
        // The agent opened the call's span and went; the controller answers without it.
        tracer.onSubAgentToolExecutionStarted("TrackAgent", call.toString(), "call_fb", "handleFallback", nullptr);
        agent.reset();
        transport = nullptr;
        EXPECT_TRUE(run(controller.handleFunctionCall(call, std::nullopt, "call_fb")));
    } else {
        run(agent->handleFunctionCallDone(call, std::nullopt));
    }

    const std::string key = c.link == Link::agentGone ? std::string("call_fb") : keyStarted();
    EXPECT_EQ(key, c.callId.value_or(key)) << "a call with an id goes by it";
    if (!c.callId) {
        EXPECT_EQ(key.rfind("unknown-", 0), 0u) << key;
    }

    // Exactly one end, this call's, under its key.
    EXPECT_EQ(tracer.ends, std::vector<std::string>{"subAgentTool " + key});
    EXPECT_EQ(tracer.strayCompletions, std::vector<std::string>{});
    EXPECT_EQ(tracer.openSubAgentTools, std::vector<std::string>{});

    // The main conversation's span is still open: it waits for the sub-agent's answer.
    const auto spans = exporter->spans();
    EXPECT_EQ(tracer.openOrchestratorTools, std::vector<std::string>{"item_main"});
    EXPECT_EQ(spanNamed(spans, "execute_tool runTrackAgent"), nullptr) << "the main tool span ended early";

    // Only ended spans are exported: the call's own shows its key and what was (or would have been) sent.
    const FinishedSpan* own = spanNamed(spans, "execute_sub_agent_tool handleFallback");
    EXPECT_NE(own, nullptr) << "the fallback call's span never ended";
    const std::string result = own ? textOf(*own, "result") : "<not ended>";
    if (own) {
        EXPECT_EQ(textOf(*own, "gen_ai.tool.call.id"), key);
        if (c.success) {
            const Json item = Json::parse(result).at("item");
            EXPECT_EQ(item.value("call_id", "<none>"), c.callId.value_or("")) << "the output keeps the model's call id";
            EXPECT_EQ(Json::parse(item.value("output", "{}")).value("success", !*c.success), *c.success) << result;
        } else {
            EXPECT_EQ(result, "");
        }
    }
    if (transport) {
        EXPECT_EQ(transport->sent.size(), c.sent ? 1u : 0u);
        if (c.sent && !transport->sent.empty()) {
            EXPECT_EQ(transport->sent.front(), result) << "the span shows the output that was sent";
        }
    }

    // At its own end the main span ends with its own text.
    tracer.onOrchestratorToolExecutionCompleted("the track agent's answer", "item_main");
    const auto after = exporter->spans();
    const FinishedSpan* main = spanNamed(after, "execute_tool runTrackAgent");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(textOf(*main, "result"), "the track agent's answer");
    EXPECT_EQ(tracer.strayCompletions, std::vector<std::string>{});
}

// Any other tool called after the agent went: refused, and its span still ends under its key.
using DomainCallSpanTest = FallbackSpanTest;

TEST_F(DomainCallSpanTest, AToolCallAfterTheAgentWentEndsItsSpanAndRaises)
{
    OpenAiItem call;
    call.id = "item_tool";
    call.type = "function_call";
    call.status = "completed";
    call.name = "createTrack";
    call.functionCallId = "call_tool";
    call.arguments = R"({"name":"Kick"})";
    tracer.onSubAgentToolExecutionStarted("TrackAgent", call.toString(), "call_tool", "createTrack", nullptr);
    agent.reset();
    transport = nullptr;
    EXPECT_THROW(run(controller.handleFunctionCall(call, std::nullopt, "call_tool")), StateError);
    EXPECT_EQ(tracer.ends, std::vector<std::string>{"subAgentTool call_tool"});
    EXPECT_EQ(tracer.openSubAgentTools, std::vector<std::string>{});
    EXPECT_EQ(tracer.strayCompletions, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FallbackSpanTest,
    ::testing::Values(FallbackCase{"Answered", "call_fb", kArguments, Link::open, true, true},
                      FallbackCase{"Refused", "call_fb", R"(["not an object"])", Link::open, true, false},
                      FallbackCase{"RefusedWithoutCallId", std::nullopt, "not json", Link::open, true, false},
                      FallbackCase{"AnswerNotSent", "call_fb", kArguments, Link::closed, false, true},
                      FallbackCase{"FailureNotSent", std::nullopt, "not json", Link::closed, false, false},
                      FallbackCase{"NoArguments", std::nullopt, std::nullopt, Link::open, false, std::nullopt},
                      FallbackCase{"AgentGone", "call_fb", kArguments, Link::agentGone, false, false}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandrel::test
