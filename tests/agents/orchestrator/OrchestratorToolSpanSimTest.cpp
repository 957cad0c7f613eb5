// Function calls the model sends without ids, through the whole voice conversation: the main
// agent's calls and a sub-agent's call each end their tool span, and the outputs keep the ids the
// model gave (none).

#include "AssistantHarness.h"

#include "FacadeSimTest.h"
#include "agents/tracer/AgentTracerImpl.h"
#include "core/paths/AppPaths.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"
#include "fakerealtime/FakeRealtime.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace tandrel::test {
namespace {

using namespace agents;
using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::ScriptedResponse;
using namespace std::chrono_literals;

// Answers every profile request with no user, so the real tracer in the fixture runs as if nobody
// were signed in.
class NoUser : public UserProfileSource {
public:
    QCoro::Task<std::optional<TracedUser>> getUserProfileData() override { co_return std::nullopt; }
};

// The outputs a peer got, by the call id they carry.
std::map<std::string, int> outputCounts(const FakeRealtime& peer)
{
    std::map<std::string, int> counts;
    for (const auto& event : peer.events()) {
        if (event.type != "conversation.item.create")
            continue;
        const Json item = Json::parse(event.text)["item"];
        if (item["type"] == "function_call_output")
            ++counts[item.value("call_id", "<none>")];
    }
    return counts;
}

// The keys the recording tracer saw tool spans opened under, for one kind of start line.
std::vector<std::string> keysStarted(const RecordingAgentTracer& tracer, const std::string& prefix)
{
    std::vector<std::string> keys;
    // A line counts only when it begins with the prefix. Its key is the text after its last space:
    // for instance, the line "orchestratorToolStarted item_1" gives "item_1". A line with no space
    // gives the whole line.
    for (const auto& line : tracer.calls)
        if (line.rfind(prefix, 0) == 0)
            keys.push_back(line.substr(line.rfind(' ') + 1));
    return keys;
}

// Returns the first finished span with exactly that name, or null when none has ended under it
// yet. The test polls this inside waitUntil.
const FinishedSpan* spanNamed(const std::vector<FinishedSpan>& spans, const std::string& name)
{
    for (const auto& span : spans)
        if (span.name == name)
            return &span;
    return nullptr;
}

// Only a string-valued attribute counts. A missing key, or a value of another type, gives
// "<absent>", so a failed comparison prints a readable value instead of throwing.
std::string textOf(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key && std::holds_alternative<std::string>(value))
            return std::get<std::string>(value);
    return "<absent>";
}

// Same assistant wiring as the other orchestrator sim tests. Here the recording tracer also
// forwards to a real AgentTracerImpl, whose ended spans land in an in-memory exporter.
class OrchestratorToolSpanSimTest : public FacadeSimTest {
protected:
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Span Song");
        load({{"tracks", {{{"name", "Bass"}}}}});
        ASSERT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        SessionPassImpl::resetInstance();
        realtime::BaseAgent::resetUsageSequenceNo();
        // An aliasing pointer with an empty owner: it points at the fixture's facade but owns
        // nothing, so tearing down the assistant never deletes the facade.
        borrowed = std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade);
        assistant = std::make_unique<Assistant>(borrowed, trackPeer.url(), otherPeer.url(), voicePeer.url(), 10000ms);
        // The lambda reads assistant each time it is called. Tools that run before or after the
        // assistant exists get its current tracer, not one captured at setup.
        tools::LocalCommandTool::setServices({.tracer = [this] { return &assistant->hooks.tracer; }});
        // Every hook the recording tracer sees is passed on to the real tracer; without this the
        // exporter stays empty.
        assistant->hooks.tracer.forwardTo = &tracer;
    }
    void TearDown() override
    {
        if (assistant) {
            // Disconnect and let the sub-agents close before clearing forwarding. Work still
            // finishing then cannot open spans in a tracer that is cleared after it.
            run(assistant->orchestrator->disconnect());
            waitUntil([&] { return !assistant->anySubAgentConnected(); });
            processEvents();
            assistant->hooks.tracer.forwardTo = nullptr;
        }
        assistant.reset();
        tools::LocalCommandTool::resetServices();
        // No log line may carry the secret the orchestrator connected with.
        EXPECT_FALSE(log.contains(kSecret));
    }

    // The greeting turn: the greeter's first reply is a transferAgents call to yoxAgent; the
    // second reply answers as the main agent.
    void connectWithGreeting()
    {
        voicePeer.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_hello", "transferAgents",
                                                         R"({"destination_agent":"yoxAgent","rationale_for_transfer":"greeted","conversation_context":""})"}}},
             ScriptedResponse{.transcript = "How can I assist you today"}});
        run(assistant->orchestrator->connect(kSecret, true));
        // Sub-agents connect on their own after the voice connect, so the test waits until all of
        // them are up.
        ASSERT_TRUE(waitUntil([&] { return assistant->allSubAgentsConnected(); }));
    }

    QTemporaryDir home;
    LogCapture log;
    FakeRealtime voicePeer;
    FakeRealtime trackPeer;
    FakeRealtime otherPeer;
    // Declaration order matters here: the provider is built from the exporter, and the tracer from
    // the provider. Reordering these members would use them before they are constructed.
    std::shared_ptr<InMemorySpanExporter> exporter = std::make_shared<InMemorySpanExporter>();
    TracerProvider provider{{{"service.name", std::string("tandrel-tests")}},
                            {std::make_shared<SimpleSpanProcessor>(exporter)}};
    AgentTracerImpl tracer{provider.getTracer("agent_tracer"), std::make_shared<NoUser>()};
    std::shared_ptr<DAWFacade> borrowed;
    std::unique_ptr<Assistant> assistant;
};

TEST_F(OrchestratorToolSpanSimTest, CallsWithoutIdsEachEndTheirToolSpan)
{
    connectWithGreeting();
    const auto& recording = assistant->hooks.tracer;
    // The greeting's hand-over span must be closed first, so every later open span belongs to the
    // calls below.
    ASSERT_TRUE(waitUntil([&] { return recording.openOrchestratorTools.empty(); }));

    // The track agent's own call comes with an empty call id; the main agent's two calls with
    // neither an item id nor a call id: one runs the track agent, one goes to the shared executor.
    trackPeer.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"", "muteTracks", R"({"trackNames":["Bass"],"mute":true})"}}},
         ScriptedResponse{.text = "Muted Bass."}});
    // Builds a function_call item with neither an "id" nor a "call_id" key, unlike the scripted
    // FakeFunctionCall, which always supplies the call id field.
    const auto call = [](const std::string& name, const std::string& arguments) {
        return Json{{"type", "function_call"}, {"status", "completed"}, {"name", name}, {"arguments", arguments}};
    };
    // Sent straight from the peer as a finished response, not scripted, so both calls arrive in
    // one response.done with no ids at all.
    voicePeer.sendEvent(Json{{"event_id", "e_no_ids"},
                             {"type", "response.done"},
                             {"response",
                              {{"id", "r_no_ids"},
                               {"object", "realtime.response"},
                               {"status", "completed"},
                               {"output", Json::array({call("runTrackAgent", R"({"prompt":"mute the bass"})"),
                                                       call("explodeStudio", "{}")})}}}});

    // Two outputs with an empty call_id on the voice peer and one on the track peer. No span may
    // be left open, and the executor's span must already be exported. Reading
    // outputCounts(...)[""] also inserts the key, so a missing output reads as 0.
    ASSERT_TRUE(waitUntil([&] {
        return outputCounts(voicePeer)[""] == 2 && outputCounts(trackPeer)[""] == 1 &&
               recording.openOrchestratorTools.empty() && recording.openSubAgentTools.empty() &&
               spanNamed(exporter->spans(), "execute_tool explodeStudio") != nullptr;
    })) << "voice outputs " << outputCounts(voicePeer)[""] << ", open orchestrator spans "
        << recording.openOrchestratorTools.size() << ", open sub-agent spans " << recording.openSubAgentTools.size();
    // Lets any completion still queued on the event loop land before the counts below are read.
    processEvents();

    EXPECT_TRUE(modelTrack("Bass").value("muted", false));
    // A completion that matched no open span would be listed here; with id-less calls that would
    // mean two spans shared one key.
    EXPECT_EQ(recording.strayCompletions, std::vector<std::string>{});
    EXPECT_TRUE(recording.openSubAgentRequests.empty());
    const auto mainKeys = keysStarted(recording, "orchestratorToolStarted ");
    // One key for the greeting's transferAgents call, then one each for runTrackAgent and
    // explodeStudio, in that order.
    ASSERT_EQ(mainKeys.size(), 3u) << "the greeting's hand-over and the two calls";
    EXPECT_EQ(mainKeys[0].rfind("item_", 0), 0u) << "the hand-over's span goes by its item id";
    // The two id-less calls must get distinct keys; otherwise the second start would replace the
    // first and one span would never end.
    EXPECT_NE(mainKeys[1], mainKeys[2]) << "two calls without ids never share a span";

    // Through the real tracer: each span ended (only ended spans are exported) with its own key.
    const auto spans = exporter->spans();
    const FinishedSpan* delegated = spanNamed(spans, "execute_tool runTrackAgent");
    const FinishedSpan* executed = spanNamed(spans, "execute_tool explodeStudio");
    const FinishedSpan* subTool = spanNamed(spans, "execute_sub_agent_tool muteTracks");
    ASSERT_NE(delegated, nullptr);
    ASSERT_NE(executed, nullptr);
    ASSERT_NE(subTool, nullptr);
    // The real tracer records the same key as the call id attribute, so each exported span can be
    // matched to the start line it came from.
    EXPECT_EQ(textOf(*delegated, "gen_ai.tool.call.id"), mainKeys[1]);
    EXPECT_EQ(textOf(*executed, "gen_ai.tool.call.id"), mainKeys[2]);
    // The delegated call's result carries the track agent's final text, so its span ended only
    // after the sub-agent answered.
    EXPECT_NE(textOf(*delegated, "result").find("Muted Bass."), std::string::npos) << textOf(*delegated, "result");
    EXPECT_NE(textOf(*subTool, "result").find("function_call_output"), std::string::npos);
    // A "superseded" event would mean a span was closed because another opened under its key, not
    // because its own call finished.
    for (const auto* span : {delegated, executed, subTool})
        for (const auto& event : span->events)
            EXPECT_NE(event.name, "superseded") << span->name;
}

} // namespace
} // namespace tandrel::test
