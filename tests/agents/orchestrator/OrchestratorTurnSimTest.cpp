// A whole turn of the voice conversation: the orchestrator and the track agent talk to fake
// realtime peers over WebSocket, the track agent's tool acts on the DAW simulator.

#include "AssistantHarness.h"

#include "agents/tracer/AgentTracerImpl.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"

#include "FacadeSimTest.h"
#include "agents/orchestrator/OrchestratorAgentFunctionCallController.h"
#include "agents/orchestrator/OrchestratorAgentImpl.h"
#include "fakerealtime/FakeRealtime.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/agents/AgentHookDoubles.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/paths/AppPaths.h"

#include <QTemporaryDir>

namespace tandrel::test {
namespace {

using namespace agents;
using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::ScriptedResponse;
using namespace std::chrono_literals;


// Each matching event's raw text is parsed again on every call, so the helpers below always see
// the peer's full history so far.
std::vector<Json> eventsOfType(const FakeRealtime& peer, const std::string& type)
{
    std::vector<Json> found;
    for (const auto& event : peer.events()) {
        if (event.type == type)
            found.push_back(Json::parse(event.text));
    }
    return found;
}

// The function-call outputs a peer got, by call id.
std::map<std::string, std::vector<Json>> outputsOf(const FakeRealtime& peer)
{
    // Keeps every output per call id, not just the last, so a call answered twice shows up as a
    // list of two.
    std::map<std::string, std::vector<Json>> outputs;
    for (const auto& create : eventsOfType(peer, "conversation.item.create")) {
        if (create["item"]["type"] == "function_call_output")
            outputs[create["item"]["call_id"]].push_back(Json::parse(create["item"]["output"].get<std::string>()));
    }
    return outputs;
}

// The text of every system-role item. Session states and follow-up instructions, such as the
// recording-stop one, reach the model this way.
std::vector<std::string> systemTexts(const FakeRealtime& peer)
{
    std::vector<std::string> texts;
    for (const auto& create : eventsOfType(peer, "conversation.item.create")) {
        if (create["item"]["role"] == "system")
            texts.push_back(create["item"]["content"][0]["text"]);
    }
    return texts;
}

class OrchestratorTurnSimTest : public FacadeSimTest {
protected:
    // The assistant is not built here: start() does that, so each test can pick its own response
    // timeout.
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Turn Song");
        load({{"tracks", {{{"name", "Bass"}}, {{"name", "Keys"}}}}});
        ASSERT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        SessionPassImpl::resetInstance();
        realtime::BaseAgent::resetUsageSequenceNo();
    }
    void TearDown() override
    {
        if (assistant) {
            run(assistant->orchestrator->disconnect());
            waitUntil([&] { return !assistant->anySubAgentConnected(); });
            processEvents();
            // A completion that names no open span ends the wrong one or one twice, whatever kind it is.
            EXPECT_EQ(assistant->hooks.tracer.strayCompletions, std::vector<std::string>{});
        }
        assistant.reset();
        tools::LocalCommandTool::resetServices();
        EXPECT_FALSE(log.contains(kSecret));
    }

    // responseTimeout bounds how long an agent waits for an answer. The failure tests pass 300ms
    // so a silent peer fails fast.
    Assistant& start(std::chrono::milliseconds responseTimeout = 10000ms)
    {
        // Aliasing pointer with no owner: the assistant sees the fixture's facade without ever
        // deleting it.
        borrowed = std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade);
        assistant = std::make_unique<Assistant>(borrowed, trackPeer.url(), otherPeer.url(), voicePeer.url(),
                                                responseTimeout);
        tools::LocalCommandTool::setServices({.tracer = [this] { return &assistant->hooks.tracer; }});
        return *assistant;
    }

    // The greeting turn: the greeter hands over, the main agent answers.
    void connectWithGreeting(Assistant& a)
    {
        voicePeer.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_hello", "transferAgents",
                                                         R"({"destination_agent":"yoxAgent","rationale_for_transfer":"greeted","conversation_context":""})"}}},
             ScriptedResponse{.transcript = "How can I assist you today"}});
        run(a.orchestrator->connect(kSecret, true));
        ASSERT_TRUE(waitUntil([&] { return a.allSubAgentsConnected(); }));
    }

    // A typed "mute the bass": the main agent hands it to the track agent, whose tool mutes Bass.
    void sendDelegatedMute(Assistant& a)
    {
        // Both peers are scripted before the message goes out, so each reply is ready when its
        // request arrives. Voice first calls runTrackAgent, then answers in text; the track agent
        // first calls muteTracks, then reports.
        voicePeer.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_track", "runTrackAgent", R"({"prompt":"mute the bass"})"}}},
             ScriptedResponse{.text = "The bass is muted."}});
        trackPeer.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_mute", "muteTracks", R"({"trackNames":["Bass"],"mute":true})"}}},
             ScriptedResponse{.text = "Muted Bass."}});
        a.repository.sendMessage("mute the bass");
    }

    // A track whose model lacks a "muted" field counts as not muted.
    bool isMuted(const std::string& name) { return modelTrack(name).value("muted", false); }

    QTemporaryDir home;
    LogCapture log;
    FakeRealtime voicePeer;
    FakeRealtime trackPeer;
    FakeRealtime otherPeer;
    std::shared_ptr<DAWFacade> borrowed;
    std::unique_ptr<Assistant> assistant;
};

TEST_F(OrchestratorTurnSimTest, AScriptedTurnFromGreetingToTheTrackAgentsAnswer)
{
    auto& a = start();
    std::vector<OpenAiConnectionState> connection;
    // Subscribed before connecting, so the connecting state is caught as well as connected.
    auto connectionSubscription = a.orchestrator->openAiConnectionStateStream().listen(
        [&](const OpenAiConnectionState& state) { connection.push_back(state); });
    connectWithGreeting(a);

    // The hand-over: the next session update carries the main agent's tools, and the executor
    // asks for no response of its own.
    const auto updates = eventsOfType(voicePeer, "session.update");
    // At least the greeter's session update and the one sent at the hand-over. The last one must
    // list the main agent's tools.
    ASSERT_GE(updates.size(), 2u);
    bool hasMainTools = false;
    for (const auto& tool : updates.back()["session"]["tools"])
        hasMainTools = hasMainTools || tool["name"] == "runTrackAgent";
    EXPECT_TRUE(hasMainTools);
    EXPECT_EQ(a.integration.getActiveAgent()->name(), "yoxAgent");
    // One response for the greeting and one after the transfer output; a count of two leaves no
    // room for a request from the executor.
    EXPECT_EQ(eventsOfType(voicePeer, "response.create").size(), 2u);
    // Stream deliveries run on the event loop and only arrive after it has been pumped.
    processEvents();
    EXPECT_EQ(connection, (std::vector<OpenAiConnectionState>{OpenAiConnectionState::connecting,
                                                              OpenAiConnectionState::connected}));

    // Speech starts: one session state with the simulator's tracks.
    voicePeer.sendEvent(Json{{"type", "input_audio_buffer.speech_started"}, {"audio_start_ms", 0}, {"item_id", "i1"}});
    ASSERT_TRUE(waitUntil([&] { return systemTexts(voicePeer).size() == 1; }));
    const std::string state = systemTexts(voicePeer)[0];
    ASSERT_EQ(state.rfind("SessionState:\n", 0), 0u);
    EXPECT_NE(state.find("\"Bass\""), std::string::npos);
    EXPECT_NE(state.find("\"Keys\""), std::string::npos);

    // The main agent delegates to the track agent, whose tool mutes a track in the simulator.
    sendDelegatedMute(a);
    // Waits for the call output and for the typed-message sender to finish, so nothing of this
    // turn runs on into the checks.
    ASSERT_TRUE(waitUntil([&] { return outputsOf(voicePeer).count("call_track") == 1 &&
                                       !a.orchestratorController->isSendingTypedMessages(); }));
    EXPECT_TRUE(isMuted("Bass"));
    EXPECT_FALSE(isMuted("Keys"));

    const auto voiceOutputs = outputsOf(voicePeer);
    // Each call id got exactly one output, whether it was the hand-over or the delegation.
    for (const auto& [callId, outputs] : voiceOutputs)
        EXPECT_EQ(outputs.size(), 1u) << callId;
    // The track agent's final text becomes the delegated call's data; success is true and the
    // message is empty.
    EXPECT_EQ(voiceOutputs.at("call_track")[0],
              (Json{{"success", true}, {"message", ""}, {"data", Json::array({"Muted Bass."})}}));
    EXPECT_EQ(outputsOf(trackPeer).at("call_mute").size(), 1u);

    // Every span the turn opened is completed under the key it was opened with.
    processEvents();
    const auto& tracer = a.hooks.tracer;
    EXPECT_TRUE(tracer.openOrchestratorTools.empty());
    EXPECT_TRUE(tracer.openSubAgentRequests.empty());
    EXPECT_TRUE(tracer.openSubAgentTools.empty());
    EXPECT_EQ(tracer.strayCompletions, std::vector<std::string>{});
    // The mute reached the DAW simulator as a MuteTracksCommand, traced through the tool's command
    // hook.
    EXPECT_NE(std::find(tracer.calls.begin(), tracer.calls.end(), "commandStarted MuteTracksCommand"), tracer.calls.end());

    // The track agent got the item's text form with the instrument defaults.
    bool prompted = false;
    // Only the last message item decides, because prompted is overwritten on each pass. The prompt
    // must be in the OpenAiItem text form, name runTrackAgent and carry the matched instrument
    // defaults.
    for (const auto& create : eventsOfType(trackPeer, "conversation.item.create")) {
        if (create["item"]["type"] != "message")
            continue;
        const std::string text = create["item"]["content"][0]["text"];
        prompted = text.rfind("OpenAiItem(", 0) == 0 && text.find("runTrackAgent") != std::string::npos &&
                   text.find("Instrument Defaults (matched):") != std::string::npos &&
                   text.find("\"Bass Guitar\"") != std::string::npos;
    }
    EXPECT_TRUE(prompted);

    // No second session state within the turn; the answer is in the chat history.
    EXPECT_EQ(systemTexts(voicePeer).size(), 1u);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& message : a.messages.messages) {
            if (message.content == "The bass is muted.")
                return true;
        }
        return false;
    }));
    processEvents();
    // The orchestrator went into running the sub-agent and came back to idle, with no other state
    // in between.
    EXPECT_EQ(a.states, (std::vector<OrchestratorAgentState>{OrchestratorAgentState::runningSubAgent,
                                                             OrchestratorAgentState::idle}));
}

TEST_F(OrchestratorTurnSimTest, TheSessionStateGoesOnceOverPlainTurnsAndAgainAfterAToolTurn)
{
    auto& a = start();
    connectWithGreeting(a);
    // Counted after the greeting; the greeting's hand-over already made a state due.
    const std::size_t before = systemTexts(voicePeer).size();
    voicePeer.scriptResponses({ScriptedResponse{.text = "Hi."}, ScriptedResponse{.text = "Sure."}});
    a.repository.sendMessage("hello");
    a.repository.sendMessage("and again");
    // Two greeting requests plus one per typed message gives at least four.
    ASSERT_TRUE(waitUntil([&] { return eventsOfType(voicePeer, "response.create").size() >= 4 &&
                                       !a.orchestratorController->isSendingTypedMessages(); }));
    // Plain text turns send the state only once, with the first message after the greeting's tool
    // turn.
    EXPECT_EQ(systemTexts(voicePeer).size(), before + 1);

    // The third reply, "Again.", answers the "once more" message sent after the play call.
    voicePeer.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"call_play", "startPlayback", "{}"}}}, ScriptedResponse{.text = "Ok."},
         ScriptedResponse{.text = "Again."}});
    a.repository.sendMessage("play");
    ASSERT_TRUE(waitUntil([&] { return outputsOf(voicePeer).count("call_play") == 1 &&
                                       !a.orchestratorController->isSendingTypedMessages(); }));
    a.repository.sendMessage("once more");
    // The startPlayback call made a tool turn, so the next message sends the state again.
    ASSERT_TRUE(waitUntil([&] { return systemTexts(voicePeer).size() == before + 2; }));
}

TEST_F(OrchestratorTurnSimTest, AnAnswerNobodyOpenedARequestForOpensItsOwn)
{
    auto& a = start();
    connectWithGreeting(a);
    processEvents();
    auto& calls = a.hooks.tracer.calls;
    // Drops the greeting's hook calls, so only this spoken turn's are examined.
    calls.clear();

    // A spoken turn: the service answers without the app having sent anything.
    voicePeer.sendEvent(Json{{"event_id", "e90"},
                             {"type", "response.done"},
                             {"response",
                              {{"id", "r90"},
                               {"object", "realtime.response"},
                               {"status", "completed"},
                               {"output", Json::array({Json{{"id", "i90"},
                                                            {"type", "message"},
                                                            {"role", "assistant"},
                                                            {"content", Json::array({Json{{"type", "text"},
                                                                                          {"text", "Done."}}})}}})},
                               {"usage", nullptr}}}});
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& call : calls)
            if (call.rfind("userRequestCompleted", 0) == 0)
                return true;
        return false;
    }));
    std::vector<std::string> requestCalls;
    // Keeps only the hook name, the text before the first space, of every userRequest line.
    for (const auto& call : calls)
        if (call.rfind("userRequest", 0) == 0)
            requestCalls.push_back(call.substr(0, call.find(' ')));
    // The unrequested answer opened its own request and then completed it, exactly once each.
    EXPECT_EQ(requestCalls, (std::vector<std::string>{"userRequestStarted", "userRequestCompleted"}));
}

TEST_F(OrchestratorTurnSimTest, ManyConnectCyclesLeaveNoSubAgentConnected)
{
    auto& a = start();
    // Fifty connect and disconnect pairs in a row, each with a fresh scripted greeting reply.
    for (int i = 0; i < 50; ++i) {
        voicePeer.scriptResponses({ScriptedResponse{.text = "Hello."}});
        run(a.orchestrator->connect(kSecret, true));
        run(a.orchestrator->disconnect());
    }
    // Sub-agent connects started by one cycle may still be finishing after its disconnect. The
    // wait allows 20 seconds for all of them to close on both sides.
    EXPECT_TRUE(waitUntil([&] { return !a.anySubAgentConnected() && trackPeer.openConnections() == 0 &&
                                       otherPeer.openConnections() == 0; }, 20000ms));
}

// One failing function call per case. Cases run in order on the same connection, each arranged
// just before its message is sent.
struct FailingCallCase {
    const char* label;
    FakeFunctionCall call;
    // Prepares the failure; may be empty.
    std::function<void(OrchestratorTurnSimTest&, Assistant&)> arrange;
    // The expected output's success flag.
    bool success;
    // Matched as a prefix, so an empty prefix accepts any message.
    std::string messagePrefix;
    // The error entry of a failed sub-agent run, by its start.
    std::string errorPrefix;
};

TEST_F(OrchestratorTurnSimTest, FailingCallsGetOneOutputEach)
{
    // The 300ms timeout lets the silent sub-agent case fail within a second.
    auto& a = start(300ms);
    connectWithGreeting(a);
    // Shared with the tool lambda, so the test can check afterwards how many times the slow tool
    // ran.
    auto slowRuns = std::make_shared<int>(0);
    a.system.toolService().registerTool("slowTool", "tandrelTestManager", [slowRuns](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
        // Copied into the coroutine frame, since the lambda's own captures need not outlive its
        // first suspension.
        auto runs = slowRuns;
        ++*runs;
        // Keeps the tool service busy for 200ms, long enough for the next call to find it busy.
        co_await delay(200ms);
        ToolResult result;
        result.success = true;
        co_return result;
    });

    const std::vector<FailingCallCase> cases{
        {"sub-agent cannot connect", {"c1", "runTrackAgent", R"({"prompt":"mute"})"},
         [this](OrchestratorTurnSimTest&, Assistant& as) {
             // The track agent is disconnected and its peer then refuses handshakes, so the
             // connect that runTrackAgent tries fails.
             run(as.track->disconnect());
             trackPeer.setBehaviour({.refuseHandshake = true});
         },
         false, "", "TrackAgent could not connect: "},
        {"sub-agent silent", {"c2", "runSoundAgent", R"({"prompt":"eq"})"},
         [this](OrchestratorTurnSimTest&, Assistant&) { otherPeer.setBehaviour({.unanswered = {"response.create"}}); },
         false, "", "SoundAgent No answer within"},
        {"unknown tool", {"c3", "explodeStudio", "{}"}, {}, false, "Tool not found: explodeStudio", ""},
        {"arguments not JSON", {"c4", "serverCommand", "{oops"}, {}, false, "Error executing tool: ", ""},
        {"arguments an array", {"c5", "serverCommand", "[1]"}, {}, false, "Error executing tool: ", ""},
        {"a second tool while a slow one runs", {"c6", "serverCommand", R"({"prompt":"x"})"},
         [](OrchestratorTurnSimTest&, Assistant& as) {
             // Started detached and not awaited, so the slow tool is still running when c6 arrives
             // and the tool service turns it away.
             runDetached(as.system.toolService().executeTool(ToolCall{"slowTool", Json::object()}, std::nullopt));
         },
         false, "Another tool is currently executing. Please wait.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.arrange)
            c.arrange(*this, a);
        // Counted per case, so each case's requests can be told apart from earlier ones.
        const auto requestsBefore = eventsOfType(voicePeer, "response.create").size();
        voicePeer.scriptResponses({ScriptedResponse{.calls = {c.call}}, ScriptedResponse{.text = "Sorry."}});
        a.repository.sendMessage(c.label);
        ASSERT_TRUE(waitUntil([&] { return outputsOf(voicePeer).count(c.call.callId) == 1 &&
                                           !a.orchestratorController->isSendingTypedMessages(); }, 10000ms));
        processEvents();
        // Output data is compared field by field: the success flag and message prefix always, and
        // the error prefix only for sub-agent runs.
        const auto outputs = outputsOf(voicePeer).at(c.call.callId);
        ASSERT_EQ(outputs.size(), 1u);
        EXPECT_EQ(outputs[0]["success"], c.success);
        EXPECT_EQ(outputs[0]["message"].get<std::string>().rfind(c.messagePrefix, 0), 0u) << outputs[0];
        if (!c.errorPrefix.empty()) {
            EXPECT_EQ(outputs[0]["error"].get<std::string>().rfind(c.errorPrefix, 0), 0u) << outputs[0];
        }
        // The message's request, the executor's (not for a sub-agent run) and the one after the last call.
        const bool subAgentRun = c.call.name.rfind("run", 0) == 0;
        // Sub-agent runs skip the executor's request, so they make two requests instead of three.
        EXPECT_EQ(eventsOfType(voicePeer, "response.create").size() - requestsBefore, subAgentRun ? 2u : 3u);
        // The slow tool from the busy case may still be running; waiting here keeps it from
        // failing the next case.
        ASSERT_TRUE(waitUntil([&] { return !a.system.toolService().isBusy(); }));
    }
    // The slow tool ran once, from the busy case, and the rejected c6 call did not start it again.
    EXPECT_EQ(*slowRuns, 1);
    // Each entry into a running state is matched by a return to idle, so the count stays even.
    EXPECT_EQ(a.states.size() % 2, 0u);
}

TEST_F(OrchestratorTurnSimTest, ASessionChangeDeletesTheItemsOfEveryConversation)
{
    auto& a = start();
    connectWithGreeting(a);
    // A stub standing in for the session-opening tool; it only reports success.
    a.system.toolService().registerTool("openSession", "tandrelSessionManager",
                                        [](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
                                            ToolResult result;
                                            result.success = true;
                                            co_return result;
                                        });
    // The track agent remembers items of a prompt of its own.
    trackPeer.scriptResponses({ScriptedResponse{.text = "Hi."}});
    // Run straight on the track agent, so it keeps conversation items of its own before the
    // session changes.
    run(a.track->processPrompt("hello"));
    ASSERT_FALSE(a.track->conversationItemIds().empty());
    voicePeer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"c_open", "openSession", "{}"}}},
                               ScriptedResponse{.text = "Opened."}});
    a.repository.sendMessage("open my song");
    // Item deletes must reach both the voice peer and the track agent's peer, not only the main
    // conversation.
    ASSERT_TRUE(waitUntil([&] {
        return !eventsOfType(voicePeer, "conversation.item.delete").empty() &&
               !eventsOfType(trackPeer, "conversation.item.delete").empty();
    }));
}

TEST_F(OrchestratorTurnSimTest, RecordingAndPlaybackFollowUps)
{
    auto& a = start();
    connectWithGreeting(a);
    // Stubs standing in for the transport tools, so only the follow-ups that come after them are
    // under test.
    for (const char* name : {"startPlayback", "stopRecording"})
        a.system.toolService().registerTool(name, "tandrelTransportManager",
                                            [](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
                                                ToolResult result;
                                                result.success = true;
                                                co_return result;
                                            });
    auto before = eventsOfType(voicePeer, "response.create").size();
    voicePeer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"c_play", "startPlayback", "{}"}}},
                               ScriptedResponse{.text = "Playing."}});
    a.repository.sendMessage("play");
    ASSERT_TRUE(waitUntil([&] { return outputsOf(voicePeer).count("c_play") == 1 &&
                                       !a.orchestratorController->isSendingTypedMessages(); }));
    // The message's request and the one after the last call; none from the executor.
    EXPECT_EQ(eventsOfType(voicePeer, "response.create").size() - before, 2u);

    before = eventsOfType(voicePeer, "response.create").size();
    voicePeer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"c_stop", "stopRecording", "{}"}}},
                               ScriptedResponse{.text = "Stopped."}});
    a.repository.sendMessage("stop");
    ASSERT_TRUE(waitUntil([&] {
        // Stopping the recording makes the executor send its recording-stop instruction as a
        // system item.
        const auto texts = systemTexts(voicePeer);
        return std::find(texts.begin(), texts.end(), LegacyToolExecutor::recordingStopInstruction) != texts.end() &&
               !a.orchestratorController->isSendingTypedMessages();
    }));
    // Here the executor does request a response, so there is one more request than for playback.
    EXPECT_EQ(eventsOfType(voicePeer, "response.create").size() - before, 3u);
}

TEST_F(OrchestratorTurnSimTest, AFailedConnectPublishesDisconnectedAndASilentGreetingOnlyWarns)
{
    // The short timeout lets the unanswered greeting run out quickly in the second half.
    auto& a = start(300ms);
    std::vector<OpenAiConnectionState> connection;
    auto subscription = a.orchestrator->openAiConnectionStateStream().listen(
        [&](const OpenAiConnectionState& state) { connection.push_back(state); });

    voicePeer.setBehaviour({.refuseHandshake = true});
    // A refused handshake fails the connect, yet the stream must still end on disconnected.
    EXPECT_ANY_THROW(run(a.orchestrator->connect(kSecret, true)));
    processEvents();
    EXPECT_EQ(connection.back(), OpenAiConnectionState::disconnected);

    // The handshake now succeeds but greeting requests get no reply: the connect still succeeds,
    // with only a logged warning.
    voicePeer.setBehaviour({.unanswered = {"response.create"}});
    run(a.orchestrator->connect(kSecret, true));
    processEvents();
    EXPECT_EQ(connection.back(), OpenAiConnectionState::connected);
    EXPECT_TRUE(log.contains("The greeting got no answer"));
}

TEST_F(OrchestratorTurnSimTest, ASessionStateThatCouldNotBeSentIsSentAgainNextTime)
{
    auto& a = start();
    connectWithGreeting(a);
    // The greeting's hand-over was a tool turn: the state is due.
    ASSERT_FALSE(a.orchestrator->sessionStateSent());
    voicePeer.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !a.orchestrator->connector().isOpen(); }));
    // The connector is closed, so sending fails; the sent flag must stay false so the next attempt
    // sends the state again.
    EXPECT_ANY_THROW(run(a.orchestrator->sendSessionState()));
    EXPECT_FALSE(a.orchestrator->sessionStateSent());
}

TEST(OrchestratorItemIdTest, ClockMadeIdsStrictlyIncrease)
{
    // Ids come from the clock, so a thousand in a row still have to rise strictly, even within one
    // clock tick.
    std::int64_t last = OrchestratorAgentImpl::nextItemId();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t next = OrchestratorAgentImpl::nextItemId();
        ASSERT_GT(next, last);
        last = next;
    }
}

} // namespace
} // namespace tandrel::test

namespace tandrel::test {
namespace {

// Reports no user, so the real tracer builds its spans as for a signed-out user.
class SignedOutUser : public agents::UserProfileSource {
public:
    QCoro::Task<std::optional<agents::TracedUser>> getUserProfileData() override { co_return std::nullopt; }
};

const FinishedSpan* spanNamed(const std::vector<FinishedSpan>& spans, const std::string& name)
{
    for (const auto& span : spans)
        if (span.name == name)
            return &span;
    return nullptr;
}

// An empty id matches no span, so looking up a root span's parent gives null.
const FinishedSpan* spanWithId(const std::vector<FinishedSpan>& spans, const std::optional<SpanId>& id)
{
    for (const auto& span : spans)
        if (id && span.spanId == *id)
            return &span;
    return nullptr;
}

// Checks only that the key is present, whatever the type of its value.
bool hasAttribute(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key)
            return true;
    return false;
}

// The spans of a delegated turn through the real tracer: every span the turn opens is ended (only
// ended spans reach the exporter) and hangs under the one above it, down to the DAW command.
TEST_F(OrchestratorTurnSimTest, ADelegatedTurnMakesTheWholeSpanTreeEachSpanEndedUnderItsParent)
{
    auto exporter = std::make_shared<InMemorySpanExporter>();
    TracerProvider provider({{"service.name", std::string("tandrel-tests")}},
                            {std::make_shared<SimpleSpanProcessor>(exporter)});
    // A real tracer over an in-memory exporter; only spans that have ended reach the exporter.
    AgentTracerImpl tracer(provider.getTracer("agent_tracer"), std::make_shared<SignedOutUser>());
    auto& a = start();
    a.hooks.tracer.forwardTo = &tracer;
    // The agents outlive this body (the fixture disconnects them): they stop forwarding first.
    struct StopForwarding {
        RecordingAgentTracer& recording;
        ~StopForwarding() { recording.forwardTo = nullptr; }
    } stopForwarding{a.hooks.tracer};
    connectWithGreeting(a);

    sendDelegatedMute(a);
    // The delegation's own span ends last among those the call opens, so once it is exported the
    // rest should be too.
    ASSERT_TRUE(waitUntil([&] { return spanNamed(exporter->spans(), "execute_tool runTrackAgent") != nullptr; }));
    processEvents();

    const auto spans = exporter->spans();
    // From the DAW command up to the user request. Each entry must hang directly under the next
    // one.
    const std::vector<std::string> chain{"execute_command MuteTracksCommand", "execute_sub_agent_tool muteTracks",
                                         "invoke_agent TrackAgent", "execute_tool runTrackAgent",
                                         "invoke_agent orchestrator"};
    const FinishedSpan* span = spanNamed(spans, chain.front());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        ASSERT_NE(span, nullptr) << chain[i] << " never ended";
        // The parent is looked up among ended spans by id, so a parent that never ended fails here
        // too.
        const FinishedSpan* parent = spanWithId(spans, span->parentSpanId);
        ASSERT_NE(parent, nullptr) << chain[i] << " hangs under no ended span";
        EXPECT_EQ(parent->name, chain[i + 1]) << chain[i];
        // The whole chain must share one trace id.
        EXPECT_EQ(parent->traceId, span->traceId) << chain[i];
        span = parent;
    }
    // The user request's span has no parent, since it starts the trace.
    EXPECT_FALSE(span->parentSpanId.has_value()) << "the user request starts its trace";
    for (const char* completed : {"execute_command MuteTracksCommand", "execute_sub_agent_tool muteTracks",
                                  "execute_tool runTrackAgent"})
        EXPECT_TRUE(hasAttribute(*spanNamed(spans, completed), "result")) << completed << " completed with its result";
    // The sub-agent's invoke span records the trace output.
    EXPECT_TRUE(hasAttribute(*spanNamed(spans, "invoke_agent TrackAgent"), "langfuse.trace.output"));
}

} // namespace
} // namespace tandrel::test
