/*
 * Tests how AgentTracerImpl turns the agents' lifecycle callbacks into finished spans. Rig builds
 * a tracer provider whose extra processors come before a simple processor feeding an in-memory
 * exporter. FakeProfile is the user profile source, read asynchronously when a connection or user
 * request starts. Small helpers read attributes and events back from exported spans. The tests
 * cover the span tree, attribute text, usage arithmetic, keyed completion of overlapping calls,
 * superseding, out-of-order calls, throwing processors or profiles, and a tracer destroyed while a
 * profile read is pending.
 */
#include "agents/tracer/AgentTracerImpl.h"
#include "agents/runtime/ToolCallKey.h"
#include "core/async/Delay.h"
#include "core/debug/ParsedCommandSpan.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"
#include "realtime/entities/RealtimeEntities.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace tandrel;
using namespace tandrel::agents;

namespace {

// The profile returns user, throws when fail is set, and waits first when wait is positive. reads
// counts the calls, so a test can prove the profile was read only once.
class FakeProfile : public UserProfileSource {
public:
    std::optional<TracedUser> user;
    bool fail = false;
    std::chrono::milliseconds wait{0};
    int reads = 0;

    QCoro::Task<std::optional<TracedUser>> getUserProfileData() override
    {
        ++reads;
        if (wait.count() > 0)
            co_await delay(wait);
        if (fail)
            throw std::runtime_error("profile service down");
        // A copy: QCoro moves from what co_return names, and the profile is read more than once.
        std::optional<TracedUser> copy = user;
        co_return copy;
    }
};

// Both hooks throw, so a test can show a broken processor neither reaches the caller nor stops the
// processors after it.
class ThrowingProcessor : public SpanProcessor {
public:
    void onStart(const FinishedSpan&) override { throw std::runtime_error("processor broke"); }
    void onEnd(const FinishedSpan&) override { throw std::runtime_error("processor broke"); }
};

struct Rig {
    std::shared_ptr<InMemorySpanExporter> exporter = std::make_shared<InMemorySpanExporter>();
    std::shared_ptr<FakeProfile> profile = std::make_shared<FakeProfile>();
    std::shared_ptr<TracerProvider> provider;
    std::unique_ptr<AgentTracerImpl> tracer;

    // The exporting processor is appended after the extra ones, so it runs last on every span. The
    // tracer gets the "agent_tracer" tracer and the given options.
    explicit Rig(AgentTracerOptions options = {}, std::vector<std::shared_ptr<SpanProcessor>> extra = {})
    {
        extra.push_back(std::make_shared<SimpleSpanProcessor>(exporter));
        provider = std::make_shared<TracerProvider>(SpanAttributes{{"service.name", std::string("t")}}, std::move(extra));
        tracer = std::make_unique<AgentTracerImpl>(provider->getTracer("agent_tracer"), profile, std::move(options));
    }

    std::vector<FinishedSpan> spans() const { return exporter->spans(); }

    // Returns the first exported span with the name. When none exists, it records a failure and
    // returns an empty span so the remaining expectations can still run.
    FinishedSpan span(const std::string& name) const
    {
        for (const auto& s : exporter->spans())
            if (s.name == name)
                return s;
        ADD_FAILURE() << "no span " << name;
        return {};
    }
};

// Attributes are a sequence of name/value pairs, so the search is linear and returns nullptr when
// the key is absent.
const SpanAttributeValue* find(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key)
            return &value;
    return nullptr;
}

// A missing or non-string attribute reads as "<absent>". That keeps it distinct from the literal
// "null" the tracer writes for missing profile fields.
std::string text(const FinishedSpan& span, const std::string& key)
{
    const auto* value = find(span, key);
    if (!value || !std::holds_alternative<std::string>(*value))
        return "<absent>";
    return std::get<std::string>(*value);
}

std::vector<std::string> keys(const FinishedSpan& span)
{
    std::vector<std::string> out;
    for (const auto& [name, value] : span.attributes)
        out.push_back(name);
    return out;
}

std::vector<std::string> eventNames(const FinishedSpan& span)
{
    std::vector<std::string> out;
    for (const auto& event : span.events)
        out.push_back(event.name);
    return out;
}

// The audio input count serves as the marker for all eight usage attributes.
bool hasUsage(const FinishedSpan& span)
{
    return find(span, "gen_ai.usage.audio_input") != nullptr;
}

// The arguments run input before output and audio before text. OpenAiTokenDetails takes text
// before audio, and its cached details do too, which is why the pairs are swapped here.
OpenAiUsage usage(std::int64_t inAudio, std::int64_t inAudioCached, std::int64_t inText, std::int64_t inTextCached,
                  std::int64_t outAudio, std::int64_t outAudioCached, std::int64_t outText, std::int64_t outTextCached)
{
    OpenAiUsage u;
    u.inputTokenDetails = OpenAiTokenDetails{std::nullopt, inText, inAudio, OpenAiCachedTokenDetails{inTextCached, inAudioCached}};
    u.outputTokenDetails = OpenAiTokenDetails{std::nullopt, outText, outAudio, OpenAiCachedTokenDetails{outTextCached, outAudioCached}};
    return u;
}

// One spoken request that sets a track's volume, in the order the agents make the calls.
void scriptedTurn(AgentTracer& tracer, const OpenAiUsage& usage)
{
    test::run(tracer.onUserRequestStarted("sess_voice"));
    tracer.onOrchestratorConversationItemCreated("item_1");
    tracer.onSessionStateSent("sess_voice", Json{{"sessionInfo", "Tracks: Bass"}});
    tracer.onUserRequestInputAvailable("turn the bass down six dB");
    tracer.onOrchestratorConversationItemCreated("item_2");
    tracer.onSessionStateProcessed();
    tracer.onOrchestratorToolExecutionStarted("OpenAiItem(id: item_3, name: runTrackAgent)", "item_3", "runTrackAgent", &usage);
    tracer.onSubAgentRequestStart("TrackAgent", "Lower the Bass track by 6 dB");
    tracer.onSubAgentToolExecutionStarted("TrackAgent", "OpenAiItem(id: item_9, name: setTrackVolume)", "call_9",
                                          "setTrackVolume", &usage);
    tracer.onCommandExecutionStarted(R"({"name":"Bass","value":-6})", "SetTrackVolumeCommand", "setTrackVolume");
    tracer.onCommandExecutionCompleted(R"({"success":true})", false);
    tracer.onSubAgentToolExecutionCompleted(R"({"type":"function_call_output","call_id":"call_9"})");
    tracer.onSubAgentResponseCompleted(R"({"type":"response.done","sub":true})", &usage);
    tracer.onOrchestratorToolExecutionCompleted(R"({"type":"function_call_output","call_id":"item_3"})");
    tracer.onUserRequestCompleted(R"({"type":"response.done"})", &usage);
}

} // namespace

TEST(AgentTracer, OneTurnMakesTheExpectedSpanTree)
{
    AgentTracerOptions options;
    options.modelName = [] { return std::string("gpt-realtime-test"); };
    Rig rig(options);
    rig.profile->user = TracedUser{"user-7", "ann@example.com"};
    // Input audio 120 with 20 cached, input text 30 with 10 cached, output audio 50 with none
    // cached, output text 8 with 2 cached.
    const auto u = usage(120, 20, 30, 10, 50, 0, 8, 2);
    scriptedTurn(*rig.tracer, u);

    const auto spans = rig.spans();
    // Six spans come out: the root request, the session-state span, the orchestrator tool, the
    // sub-agent, its tool, and the command.
    ASSERT_EQ(spans.size(), 6u);
    std::map<std::string, FinishedSpan> byName;
    for (const auto& s : spans)
        byName[s.name] = s;
    const std::map<std::string, std::string> parentOf{
        {"send_session_state orchestrator", "invoke_agent orchestrator"},
        {"execute_tool runTrackAgent", "invoke_agent orchestrator"},
        {"invoke_agent TrackAgent", "execute_tool runTrackAgent"},
        {"execute_sub_agent_tool setTrackVolume", "invoke_agent TrackAgent"},
        {"execute_command SetTrackVolumeCommand", "execute_sub_agent_tool setTrackVolume"},
    };
    const auto& root = byName.at("invoke_agent orchestrator");
    EXPECT_FALSE(root.parentSpanId.has_value());
    // Every child must point at its expected parent and share the root's trace id.
    for (const auto& [child, parent] : parentOf) {
        SCOPED_TRACE(child);
        ASSERT_TRUE(byName.contains(child));
        ASSERT_TRUE(byName.at(child).parentSpanId.has_value());
        EXPECT_EQ(*byName.at(child).parentSpanId, byName.at(parent).spanId);
        EXPECT_EQ(byName.at(child).traceId, root.traceId);
    }
    for (const auto& s : spans) {
        EXPECT_EQ(s.kind, SpanKind::client) << s.name;
        EXPECT_GE(s.endUnixNano, s.startUnixNano) << s.name;
    }

    // The comparison covers the order of the root attributes, not just which ones are present. The
    // profile fields come first and the output comes last.
    EXPECT_EQ(keys(root), (std::vector<std::string>{
                              "user.id", "user.email", "session.id", "langfuse.trace.name", "gen_ai.operation.name",
                              "gen_ai.provider.name", "langfuse.observation.type", "gen_ai.agent.name",
                              "gen_ai.request.model", "version", "gen_ai.conversation.id", "langfuse.trace.input",
                              "gen_ai.usage.audio_input", "gen_ai.usage.audio_cached_input", "gen_ai.usage.text_input",
                              "gen_ai.usage.text_cached_input", "gen_ai.usage.audio_output",
                              "gen_ai.usage.audio_cached_output", "gen_ai.usage.text_output",
                              "gen_ai.usage.text_cached_output", "langfuse.trace.output"}));
    EXPECT_EQ(text(root, "user.id"), "user-7");
    EXPECT_EQ(text(root, "user.email"), "ann@example.com");
    EXPECT_EQ(text(root, "gen_ai.conversation.id"), "item_2") << "the last item wins";
    EXPECT_EQ(text(root, "langfuse.trace.input"), "turn the bass down six dB");
    EXPECT_EQ(text(root, "gen_ai.request.model"), "gpt-realtime-test");
    EXPECT_EQ(text(root, "version"), "v0.1.11.736 v0.1.11-release-b2");
    EXPECT_EQ(eventNames(root), (std::vector<std::string>{"input_available", "agent_response_completed"}));

    const auto& state = byName.at("send_session_state orchestrator");
    EXPECT_EQ(text(state, "payload"), R"({"sessionInfo":"Tracks: Bass"})");
    EXPECT_EQ(text(state, "langfuse.observation.type"), "embedding");

    const auto& tool = byName.at("execute_tool runTrackAgent");
    EXPECT_EQ(text(tool, "gen_ai.tool.call.id"), "item_3");
    EXPECT_EQ(text(tool, "result"), R"({"type":"function_call_output","call_id":"item_3"})");
    EXPECT_EQ(eventNames(tool), (std::vector<std::string>{"agent_tool_call_completed"}));

    const auto& sub = byName.at("invoke_agent TrackAgent");
    EXPECT_EQ(text(sub, "agent_request"), "Lower the Bass track by 6 dB");
    EXPECT_EQ(text(sub, "langfuse.trace.output"), R"({"type":"response.done","sub":true})");
    EXPECT_TRUE(hasUsage(sub));

    // What the agent tester reads back from the command span.
    const auto parsed = ParsedCommandSpan::fromSpan(byName.at("execute_command SetTrackVolumeCommand"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->commandName, "setTrackVolume");
    EXPECT_EQ(parsed->arguments, (Json{{"name", "Bass"}, {"value", -6}}));
    EXPECT_TRUE(parsed->isComplete);
    EXPECT_FALSE(parsed->isError);
}

// A request counts as open from the moment its start task finishes until onUserRequestCompleted.
TEST(AgentTracer, AUserRequestIsOpenFromItsStartToItsCompletion)
{
    Rig rig;
    EXPECT_FALSE(rig.tracer->hasOpenUserRequest());
    test::run(rig.tracer->onUserRequestStarted("rt-1", std::string("mute the bass")));
    EXPECT_TRUE(rig.tracer->hasOpenUserRequest());
    rig.tracer->onUserRequestCompleted("done", nullptr);
    EXPECT_FALSE(rig.tracer->hasOpenUserRequest());
}

// Each agent gets one creation span under the connection. Without a modelName option, the model
// attribute is "gpt-realtime". An update sent after creation, or a second completion, changes
// nothing, so the first session id stays and only three spans exist.
TEST(AgentTracer, StartUpMakesOneCreationSpanPerAgentUnderTheConnection)
{
    Rig rig;
    test::run(rig.tracer->onSystemConnectionStarted());
    rig.tracer->onAgentCreationStarted("OrchestratorAgent");
    rig.tracer->onAgentCreationStarted("TrackAgent");
    rig.tracer->onAgentUpdateSent("OrchestratorAgent", "You are the orchestrator");
    rig.tracer->onAgentCreationCompleted("OrchestratorAgent", "sess_o");
    rig.tracer->onAgentCreationCompleted("TrackAgent", "sess_t");
    rig.tracer->onAgentUpdateSent("TrackAgent", "sent after creation");
    rig.tracer->onAgentCreationCompleted("TrackAgent", "again");
    rig.tracer->onSystemConnectionCompleted();

    const auto system = rig.span("system_connection");
    EXPECT_FALSE(system.parentSpanId.has_value());
    EXPECT_EQ(text(system, "langfuse.trace.name"), "session_creation");
    for (const std::string agent : {"OrchestratorAgent", "TrackAgent"}) {
        SCOPED_TRACE(agent);
        const auto creation = rig.span("create_agent " + agent);
        ASSERT_TRUE(creation.parentSpanId.has_value());
        EXPECT_EQ(*creation.parentSpanId, system.spanId);
        EXPECT_EQ(text(creation, "gen_ai.agent.name"), agent);
        EXPECT_EQ(text(creation, "gen_ai.request.model"), "gpt-realtime");
    }
    const auto orchestrator = rig.span("create_agent OrchestratorAgent");
    EXPECT_EQ(eventNames(orchestrator),
              (std::vector<std::string>{"agent_creation_start", "agent_update_sent", "agent_creation_completed"}));
    EXPECT_EQ(text(orchestrator, "gen_ai.system_instructions"), "You are the orchestrator");
    EXPECT_EQ(text(orchestrator, "session.id"), "sess_o");
    const auto track = rig.span("create_agent TrackAgent");
    EXPECT_EQ(eventNames(track), (std::vector<std::string>{"agent_creation_start", "agent_creation_completed"}))
        << "an update after creation adds nothing";
    EXPECT_EQ(text(track, "gen_ai.system_instructions"), "<absent>");
    EXPECT_EQ(text(track, "session.id"), "sess_t");
    EXPECT_EQ(rig.spans().size(), 3u);
}

// The failure flag picks the observation type, "guardrail" for a failure and "tool" otherwise.
// ParsedCommandSpan reads the same flag back as isError.
TEST(AgentTracer, ACommandSpanSaysWhetherItFailed)
{
    for (const bool failed : {false, true}) {
        Rig rig;
        rig.tracer->onCommandExecutionStarted("{}", "MuteTracksCommand", "muteTracks");
        rig.tracer->onCommandExecutionCompleted(R"({"success":false})", failed);
        const auto span = rig.span("execute_command MuteTracksCommand");
        EXPECT_EQ(text(span, "langfuse.observation.type"), failed ? "guardrail" : "tool");
        EXPECT_EQ(eventNames(span), (std::vector<std::string>{"command_execution_completed"}));
        const auto parsed = ParsedCommandSpan::fromSpan(span);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->isError, failed);
    }
}

// Each uncached count is the total minus its cached part, with the cached part reported beside it.
// For example, audio input 120 with 20 cached gives 100 and 20; text output 8 with 2 cached gives
// 6 and 2. Missing details give zeros. Details without a cached part are reported as they are.
TEST(AgentTracer, UsageCountsLeaveTheCachedTokensOut)
{
    struct Case {
        const char* name;
        OpenAiUsage usage;
        std::vector<std::int64_t> expected; // in the order of the attributes
    };
    OpenAiUsage empty;
    OpenAiUsage noCachedDetails;
    // The cached part is left out, so the 7 text and 9 audio tokens are reported unchanged with
    // zero cached.
    noCachedDetails.inputTokenDetails = OpenAiTokenDetails{5, 7, 9, std::nullopt};
    const std::vector<Case> cases{
        {"120 input audio tokens, 20 cached", usage(120, 20, 0, 0, 0, 0, 0, 0), {100, 20, 0, 0, 0, 0, 0, 0}},
        {"every count", usage(120, 20, 30, 10, 50, 5, 8, 2), {100, 20, 20, 10, 45, 5, 6, 2}},
        {"no details at all", empty, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"details without cached details", noCachedDetails, {9, 0, 7, 0, 0, 0, 0, 0}},
    };
    const std::vector<std::string> names{"gen_ai.usage.audio_input",  "gen_ai.usage.audio_cached_input",
                                         "gen_ai.usage.text_input",   "gen_ai.usage.text_cached_input",
                                         "gen_ai.usage.audio_output", "gen_ai.usage.audio_cached_output",
                                         "gen_ai.usage.text_output",  "gen_ai.usage.text_cached_output"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto attributes = usageAttributes(c.usage);
        ASSERT_EQ(attributes.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(attributes[i].first, names[i]);
            EXPECT_EQ(attributes[i].second, c.expected[i]) << names[i];
        }
    }

    // The same subtraction shows on a sub-agent tool span: 120 with 20 cached is written as 100
    // and 20.
    Rig rig;
    const auto u = usage(120, 20, 0, 0, 0, 0, 0, 0);
    rig.tracer->onSubAgentToolExecutionStarted("TrackAgent", "p", "call_1", "muteTracks", &u);
    rig.tracer->onSubAgentToolExecutionCompleted("{}");
    const auto span = rig.span("execute_sub_agent_tool muteTracks");
    ASSERT_NE(find(span, "gen_ai.usage.audio_input"), nullptr);
    EXPECT_EQ(*find(span, "gen_ai.usage.audio_input"), SpanAttributeValue(std::int64_t{100}));
    EXPECT_EQ(*find(span, "gen_ai.usage.audio_cached_input"), SpanAttributeValue(std::int64_t{20}));
}

// The second call passes no usage, and its span carries no usage attributes at all, not even
// zeros.
TEST(AgentTracer, OnlyTheFirstToolCallOfAResponseCarriesItsUsage)
{
    Rig rig;
    const auto u = usage(10, 0, 0, 0, 0, 0, 0, 0);
    test::run(rig.tracer->onUserRequestStarted("s"));
    rig.tracer->onOrchestratorToolExecutionStarted("first", "item_a", "runTrackAgent", &u);
    rig.tracer->onOrchestratorToolExecutionCompleted("{}");
    rig.tracer->onOrchestratorToolExecutionStarted("second", "item_b", "runSoundAgent", nullptr);
    rig.tracer->onOrchestratorToolExecutionCompleted("{}");
    EXPECT_TRUE(hasUsage(rig.span("execute_tool runTrackAgent")));
    EXPECT_FALSE(hasUsage(rig.span("execute_tool runSoundAgent")));
}

// Both the connection span and the request span carry the profile. A missing id or e-mail is
// written as the string "null".
TEST(AgentTracer, TheProfileIsReadIntoBothSpansThatCarryIt)
{
    struct Case {
        const char* name;
        std::optional<TracedUser> user;
        std::string id, email;
    };
    const std::vector<Case> cases{
        {"signed out", std::nullopt, "null", "null"},
        {"a profile without e-mail", TracedUser{"u1", std::nullopt}, "u1", "null"},
        {"a profile without id", TracedUser{std::nullopt, "a@b.c"}, "null", "a@b.c"},
        {"a full profile", TracedUser{"u1", "a@b.c"}, "u1", "a@b.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.profile->user = c.user;
        test::run(rig.tracer->onSystemConnectionStarted());
        rig.tracer->onSystemConnectionCompleted();
        test::run(rig.tracer->onUserRequestStarted("s"));
        rig.tracer->onUserRequestCompleted("{}", nullptr);
        for (const std::string name : {"system_connection", "invoke_agent orchestrator"}) {
            const auto span = rig.span(name);
            EXPECT_EQ(text(span, "user.id"), c.id) << name;
            EXPECT_EQ(text(span, "user.email"), c.email) << name;
        }
    }
}

// The words of the conversation go out as they are: the e-mail, what the user typed or said, the
// prompts the sub-agents got, the instructions and every answer.
TEST(AgentTracer, SpansCarryTheConversationsWordsAsTheyAre)
{
    struct Row {
        const char* span;
        const char* attribute;
        std::string value;
    };
    const std::string transcript = "Mets la basse à −6 dB, s'il te plaît";
    const std::string prompt = "OpenAiItem(id: item_3, name: runTrackAgent, arguments: {\"prompt\":\"Lower the Bass\"})";
    const std::string subAnswer = R"({"type":"response.done","response":{"output":[{"text":"Lowered Bass."}]}})";
    const std::string spokenAnswer = R"({"type":"response.done","response":{"output":[{"transcript":"Done."}]}})";
    const std::string result = R"({"type":"function_call_output","call_id":"call_9","output":"{\"success\":true}"})";

    Rig spoken;
    spoken.profile->user = TracedUser{"user-7", "ann@example.com"};
    test::run(spoken.tracer->onSystemConnectionStarted());
    spoken.tracer->onAgentCreationStarted("TrackAgent");
    spoken.tracer->onAgentUpdateSent("TrackAgent", "You set track volumes.");
    spoken.tracer->onAgentCreationCompleted("TrackAgent", "sess_t");
    spoken.tracer->onSystemConnectionCompleted();
    test::run(spoken.tracer->onUserRequestStarted("sess_voice"));
    spoken.tracer->onUserRequestInputAvailable(transcript);
    spoken.tracer->onOrchestratorToolExecutionStarted(prompt, "item_3", "runTrackAgent", nullptr);
    spoken.tracer->onSubAgentRequestStart("TrackAgent", prompt + "\nInstrument Defaults (matched): Bass");
    spoken.tracer->onSubAgentToolExecutionStarted("TrackAgent", "p", "call_9", "setTrackVolume", nullptr);
    spoken.tracer->onSubAgentToolExecutionCompleted(result, std::string("call_9"));
    spoken.tracer->onSubAgentResponseCompleted(subAnswer, nullptr, std::string("TrackAgent"));
    spoken.tracer->onOrchestratorToolExecutionCompleted(result, std::string("item_3"));
    spoken.tracer->onUserRequestCompleted(spokenAnswer, nullptr);

    Rig typed;
    typed.profile->user = TracedUser{"user-8", "bo@example.org"};
    test::run(typed.tracer->onUserRequestStarted("sess_voice", std::string("solo the drums")));
    typed.tracer->onUserRequestCompleted("typed answer", nullptr);

    // Each row names the rig that made the span, because the spoken and typed requests are traced
    // by separate rigs.
    const std::vector<std::pair<Rig*, Row>> rows{
        {&spoken, {"system_connection", "user.id", "user-7"}},
        {&spoken, {"system_connection", "user.email", "ann@example.com"}},
        {&spoken, {"create_agent TrackAgent", "gen_ai.system_instructions", "You set track volumes."}},
        {&spoken, {"invoke_agent orchestrator", "user.email", "ann@example.com"}},
        {&spoken, {"invoke_agent orchestrator", "langfuse.trace.input", transcript}},
        {&spoken, {"invoke_agent orchestrator", "langfuse.trace.output", spokenAnswer}},
        {&spoken, {"execute_tool runTrackAgent", "payload", prompt}},
        {&spoken, {"execute_tool runTrackAgent", "result", result}},
        {&spoken, {"invoke_agent TrackAgent", "agent_request", prompt + "\nInstrument Defaults (matched): Bass"}},
        {&spoken, {"invoke_agent TrackAgent", "langfuse.trace.output", subAnswer}},
        {&spoken, {"execute_sub_agent_tool setTrackVolume", "result", result}},
        {&typed, {"invoke_agent orchestrator", "user.id", "user-8"}},
        {&typed, {"invoke_agent orchestrator", "user.email", "bo@example.org"}},
        {&typed, {"invoke_agent orchestrator", "langfuse.trace.input", "solo the drums"}},
        {&typed, {"invoke_agent orchestrator", "langfuse.trace.output", "typed answer"}},
    };
    for (const auto& [rig, row] : rows) {
        SCOPED_TRACE(std::string(row.span) + " " + row.attribute);
        EXPECT_EQ(text(rig->span(row.span), row.attribute), row.value);
    }
}

// A call the model sent without an id still has its own span from start to end, under the key
// the agent made for it.
TEST(AgentTracer, CallsWithoutIdsEachEndTheirOwnSpan)
{
    Rig rig;
    test::run(rig.tracer->onUserRequestStarted("s"));
    const std::string first = toolCallKey(std::nullopt);
    const std::string second = toolCallKey(std::string());
    EXPECT_NE(first, second);
    EXPECT_EQ(toolCallKey(std::string("call_7")), "call_7");
    rig.tracer->onOrchestratorToolExecutionStarted("a", first, "runTrackAgent", nullptr);
    rig.tracer->onSubAgentRequestStart("TrackAgent", "p");
    rig.tracer->onSubAgentToolExecutionStarted("TrackAgent", "a", first, "muteTracks", nullptr);
    rig.tracer->onSubAgentToolExecutionStarted("TrackAgent", "b", second, "soloTracks", nullptr);
    rig.tracer->onSubAgentToolExecutionCompleted("first done", first);
    rig.tracer->onSubAgentToolExecutionCompleted("second done", second);
    rig.tracer->onSubAgentResponseCompleted("{}", nullptr, std::string("TrackAgent"));
    rig.tracer->onOrchestratorToolExecutionCompleted("tool done", first);

    const auto mute = rig.span("execute_sub_agent_tool muteTracks");
    const auto solo = rig.span("execute_sub_agent_tool soloTracks");
    EXPECT_EQ(text(mute, "result"), "first done");
    EXPECT_EQ(text(solo, "result"), "second done");
    EXPECT_EQ(eventNames(mute), (std::vector<std::string>{"agent_tool_call_completed"})) << "not superseded";
    EXPECT_EQ(eventNames(solo), (std::vector<std::string>{"agent_tool_call_completed"}));
    EXPECT_EQ(text(mute, "gen_ai.tool.call.id"), first);
    EXPECT_EQ(text(rig.span("execute_tool runTrackAgent"), "result"), "tool done");
    EXPECT_EQ(rig.spans().size(), 4u);
}

// A completion that names a key ends only the span opened under that key, even while an older or a
// newer call is still open.
TEST(AgentTracer, ARefusedOverlappingToolCallEndsOnlyItsOwnSpan)
{
    Rig rig;
    test::run(rig.tracer->onUserRequestStarted("s"));
    rig.tracer->onOrchestratorToolExecutionStarted("running", "item_run", "runTrackAgent", nullptr);
    // A second call arrives while the first runs and is refused at once.
    rig.tracer->onOrchestratorToolExecutionStarted("refused", "item_refused", "runSoundAgent", nullptr);
    rig.tracer->onOrchestratorToolExecutionCompleted(R"({"error":"busy"})", std::string("item_refused"));
    // Only the refused call's span has ended; the running call stays open to parent the sub-agent.
    ASSERT_EQ(rig.spans().size(), 1u);
    EXPECT_EQ(rig.spans()[0].name, "execute_tool runSoundAgent");

    // The running call's sub-agent still hangs under it, and its completion ends it.
    rig.tracer->onSubAgentRequestStart("TrackAgent", "p");
    rig.tracer->onSubAgentResponseCompleted("done", nullptr, std::string("TrackAgent"));
    rig.tracer->onOrchestratorToolExecutionCompleted(R"({"ok":true})", std::string("item_run"));
    const auto running = rig.span("execute_tool runTrackAgent");
    EXPECT_EQ(text(running, "result"), R"({"ok":true})");
    const auto sub = rig.span("invoke_agent TrackAgent");
    ASSERT_TRUE(sub.parentSpanId.has_value());
    EXPECT_EQ(*sub.parentSpanId, running.spanId);

    // A key finds its span even when a newer one is open.
    rig.exporter->clear();
    rig.tracer->onOrchestratorToolExecutionStarted("older", "item_old", "runViewAgent", nullptr);
    rig.tracer->onOrchestratorToolExecutionStarted("newer", "item_new", "runMidiAgent", nullptr);
    rig.tracer->onOrchestratorToolExecutionCompleted("old done", std::string("item_old"));
    ASSERT_EQ(rig.spans().size(), 1u);
    EXPECT_EQ(rig.spans()[0].name, "execute_tool runViewAgent");
    rig.tracer->onOrchestratorToolExecutionCompleted("unknown call", std::string("item_gone"));
    EXPECT_EQ(rig.spans().size(), 1u) << "a key that is not open ends nothing";
    rig.tracer->onOrchestratorToolExecutionCompleted("new done", std::string("item_new"));
    EXPECT_EQ(text(rig.span("execute_tool runMidiAgent"), "result"), "new done");

    // Without keys the newest open call is the one completed, never the older running one.
    rig.exporter->clear();
    rig.tracer->onSubAgentToolExecutionStarted("TrackAgent", "p", "call_run", "muteTracks", nullptr);
    rig.tracer->onSubAgentToolExecutionStarted("TrackAgent", "p", "call_refused", "soloTracks", nullptr);
    rig.tracer->onSubAgentToolExecutionCompleted("refused");
    ASSERT_EQ(rig.spans().size(), 1u);
    EXPECT_EQ(rig.spans()[0].name, "execute_sub_agent_tool soloTracks");
    rig.tracer->onSubAgentToolExecutionCompleted("done");
    EXPECT_EQ(text(rig.span("execute_sub_agent_tool muteTracks"), "result"), "done");
}

// Starting a second request ends the open one with a "superseded" event rather than dropping it.
// Once the request is completed, a further completion finds nothing open and exports nothing.
TEST(AgentTracer, ANewRequestEndsTheOneLeftOpenInsteadOfLosingIt)
{
    Rig rig;
    test::run(rig.tracer->onUserRequestStarted("s", std::string("first")));
    test::run(rig.tracer->onUserRequestStarted("s", std::string("second")));
    ASSERT_EQ(rig.spans().size(), 1u);
    EXPECT_EQ(eventNames(rig.spans()[0]), (std::vector<std::string>{"superseded"}));
    rig.tracer->onUserRequestCompleted("answer", nullptr);
    ASSERT_EQ(rig.spans().size(), 2u);
    EXPECT_EQ(eventNames(rig.spans()[1]), (std::vector<std::string>{"agent_response_completed"}));
    // Completing again changes nothing.
    rig.tracer->onUserRequestCompleted("again", nullptr);
    EXPECT_EQ(rig.spans().size(), 2u);
}

// Every completion here comes without a matching start, and none of them exports a span or throws.
TEST(AgentTracer, CallsOutOfOrderOrWithoutTheirSpanDoNothingHarmful)
{
    Rig rig;
    rig.tracer->onSystemConnectionCompleted();
    rig.tracer->onAgentCreationCompleted("TrackAgent", "s");
    rig.tracer->onAgentUpdateSent("TrackAgent", "i");
    rig.tracer->onUserRequestInputAvailable("t");
    rig.tracer->onOrchestratorConversationItemCreated("i");
    rig.tracer->onSessionStateProcessed();
    rig.tracer->onOrchestratorToolExecutionCompleted("r");
    rig.tracer->onSubAgentResponseCompleted("o", nullptr);
    rig.tracer->onSubAgentToolExecutionCompleted("r");
    rig.tracer->onCommandExecutionCompleted("r", false);
    rig.tracer->onUserRequestCompleted("o", nullptr);
    EXPECT_TRUE(rig.spans().empty());

    // A child whose parent never started becomes a trace of its own.
    rig.tracer->onCommandExecutionStarted("{}", "MuteTracksCommand", "muteTracks");
    rig.tracer->onCommandExecutionCompleted("{}", false);
    ASSERT_EQ(rig.spans().size(), 1u);
    EXPECT_FALSE(rig.spans()[0].parentSpanId.has_value());
}

// The profile read throws and one processor throws on every hook, yet no call throws to the
// caller. The failed read is logged and leaves user.id as "null". The exporting processor, placed
// after the throwing one, still receives all six spans.
TEST(AgentTracer, FailuresAroundTheTracerNeverReachTheCaller)
{
    test::LogCapture log;
    Rig rig({}, {std::make_shared<ThrowingProcessor>()});
    rig.profile->fail = true;
    EXPECT_NO_THROW(test::run(rig.tracer->onSystemConnectionStarted()));
    EXPECT_NO_THROW(scriptedTurn(*rig.tracer, OpenAiUsage{}));
    EXPECT_TRUE(log.contains("profile service down"));
    EXPECT_EQ(text(rig.span("invoke_agent orchestrator"), "user.id"), "null");
    EXPECT_EQ(rig.spans().size(), 6u) << "the other processors still get every span";
}

// The tracer is destroyed while its request start is suspended in the 5 ms profile wait. Running
// the task to the end afterwards must not touch the destroyed tracer. The profile is read once,
// and no span is exported because the request never completed.
TEST(AgentTracer, AProfileArrivingAfterTheTracerIsGoneIsStillHarmless)
{
    Rig rig;
    rig.profile->user = TracedUser{"late-user", std::nullopt};
    rig.profile->wait = std::chrono::milliseconds(5);
    auto pending = rig.tracer->onUserRequestStarted("s");
    rig.tracer.reset();
    test::run(std::move(pending));
    EXPECT_TRUE(rig.spans().empty()) << "the request never ended";
    EXPECT_EQ(rig.profile->reads, 1);
}
