// The conversation above an in-memory transport: the handler table, response handling, the
// waits and their ends, history clearing and the shared usage sequence number.
#include "AgentTestFrames.h"
#include "TestAgent.h"

#include "core/async/Delay.h"
#include "core/errors/AppError.h"
#include "realtime/connector/FakeAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

namespace frames = test::frames;
using realtime::test::FakeAgentConnector;
using realtime::test::TestAgent;
using tandrel::test::AgentHookDoubles;
using tandrel::test::LogCapture;
using tandrel::test::processEvents;
using tandrel::test::run;
using tandrel::test::waitUntil;

// The in-memory connector only records this address, and ConnectingConfiguresTheSession compares
// it against connectCalls.
constexpr const char* kUrl = "wss://127.0.0.1:9/v1/realtime";
constexpr const char* kToken = "ek_unit_secret_0815";

// One captured log line split into its label, for example "[I]", and its message.
struct LogLine {
    std::string label;   // "[I]"
    std::string message; // the rest of the line after the time
};

// Lines without " TIME: " are skipped. For example, "[I] TIME: t1 TestAgent Text done" gives the
// label "[I]" and the message "TestAgent Text done".
std::vector<LogLine> logLines(const std::string& text)
{
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto timeAt = line.find(" TIME: ");
        if (timeAt == std::string::npos)
            continue;
        // timeAt + 7 steps over the seven characters of " TIME: ". The next space ends the time
        // stamp, and the message begins after it.
        const auto messageAt = line.find(' ', timeAt + 7);
        // The label may come coloured.
        std::string label;
        for (std::size_t i = 0; i < timeAt; ++i) {
            // An escape sequence runs from ESC up to its 'm'. The loop stops on the 'm', and
            // continue's ++i steps past it, so no colour code reaches the label.
            if (line[i] == '\x1B') {
                while (i < timeAt && line[i] != 'm')
                    ++i;
                continue;
            }
            label += line[i];
        }
        // A line with no space after its time stamp gets an empty message rather than failing.
        lines.push_back({label, messageAt == std::string::npos ? "" : line.substr(messageAt + 1)});
    }
    return lines;
}

// A transport whose first send waits until the test lets it go, so that frames arrive mid-operation.
class HoldingConnector : public FakeAgentConnector {
public:
    // std::exchange empties the predicate, so only the first send ever holds. It polls every 1ms
    // until the predicate holds, and frames delivered in the meantime get handled, then the text
    // is forwarded.
    QCoro::Task<void> sendMessage(std::string text) override
    {
        if (auto hold = std::exchange(holdFirstSendUntil, nullptr))
            while (!hold())
                co_await delay(1ms);
        co_await FakeAgentConnector::sendMessage(std::move(text));
    }
    std::function<bool()> holdFirstSendUntil;
};

class BaseAgentTest : public ::testing::Test {
protected:
    // The counter is shared by all agents, so each test starts from sequence number 0.
    BaseAgentTest() { BaseAgent::resetUsageSequenceNo(); }

    // The raw connector pointer is taken before ownership moves into the agent. It stays valid
    // only while that agent lives, and each call points it at the newest agent's transport.
    std::unique_ptr<TestAgent> makeAgent(BaseAgentSettings settings = {}, bool withSessionUsage = true,
                                         std::unique_ptr<FakeAgentConnector> transport = nullptr)
    {
        if (!transport)
            transport = std::make_unique<FakeAgentConnector>();
        connector = transport.get();
        return std::make_unique<TestAgent>(std::move(transport), hooks, withSessionUsage, settings);
    }

    // The transport alone, so that sends go through without the setup.
    void openTransport() { run(connector->connect(kUrl, "gpt-realtime", kToken)); }

    // The usual road: session.created, the agent's update, session.updated.
    void connectAgent()
    {
        // The connect starts before the frames are delivered and is run to its end afterwards, in
        // the order the service would send them: created, then updated.
        auto connecting = agent->connectAndSetupListener(kUrl, kToken);
        connector->deliver(frames::sessionCreated("sess_1"));
        connector->deliver(frames::sessionUpdated());
        run(std::move(connecting));
    }

    // The frame goes straight to the agent's handler, without going through the transport or its
    // listener.
    void handle(const std::string& frame) { run(agent->handleFrame(frame)); }

    std::vector<std::string> sentTypes() const { return frames::typesOf(connector->sent); }

    LogCapture log;
    AgentHookDoubles hooks;
    FakeAgentConnector* connector = nullptr;
    // Members are built in declaration order, so hooks and connector already exist when this
    // initialiser calls makeAgent.
    std::unique_ptr<TestAgent> agent = makeAgent();
};

// --- Dispatch -----------------------------------------------------------------------------------

struct HandlerCase {
    std::string label;                  // "" when the kind is ignored: no log line at all
    std::string line;                   // the first line the handler writes
    bool exact = true;                  // whole message, else its beginning
    std::string alsoLogged;             // a further piece of the log (the error of an error line)
    std::vector<std::string> sent;      // client events the handler sends
    std::vector<std::string> passKeys;  // session-pass keys it adds
};

TEST_F(BaseAgentTest, EveryServerEventOfTheFixtureRunsItsHandler)
{
    // One row per server event type in the fixture file. A row with an empty label means the
    // handler must write no log line at all.
    const std::map<std::string, HandlerCase> table = {
        {"error", {"[E]", "TestAgent Error in TestAgent service", false, "Oops"}},
        {"session.created", {"[I]", "TestAgent Session created, updating session state to ready s1", true, "",
                             {"session.update"}}},
        {"session.updated", {"[I]", "TestAgent Session updated successfully: {\"event_id\":\"e3\"", false}},
        {"conversation.created", {}},
        {"conversation.item.created", {"[D]", "TestAgent Conversation item created"}},
        {"conversation.item.retrieved", {}},
        {"conversation.item.input_audio_transcription.completed",
         {"[I]", "TestAgent Got complete user transcription: Play the song", true, "", {}, {"speech"}}},
        {"conversation.item.input_audio_transcription.delta", {}},
        {"conversation.item.input_audio_transcription.failed", {"[E]", "TestAgent Transcription failed", false, "No audio"}},
        {"conversation.item.truncated", {}},
        {"conversation.item.deleted", {}},
        {"input_audio_buffer.committed", {"[D]", "TestAgent Speech committed for transcription"}},
        {"input_audio_buffer.cleared", {}},
        {"input_audio_buffer.speech_started", {}},
        {"input_audio_buffer.speech_stopped", {}},
        {"response.created", {"[I]", "TestAgent Response completed", true, "TestAgent Response data: {\"event_id\":\"e16\""}},
        {"response.done", {"[I]", "TestAgent Response completed", true,
                           "TestAgent Found function calls in response.done: (play)",
                           {"conversation.item.create", "response.create"}, {"usage(TestAgent)"}}},
        {"response.output_item.added", {}},
        {"response.output_item.done", {"[D]", "TestAgent Response part completed: response.output_item.done"}},
        {"response.content_part.added", {}},
        {"response.content_part.done", {"[D]", "TestAgent Response part completed: response.content_part.done"}},
        {"response.text.delta", {"[D]", "TestAgent Text delta: Hel"}},
        {"response.text.done", {"[D]", "TestAgent Text done"}},
        {"response.audio_transcript.delta", {}},
        {"response.audio_transcript.done", {}},
        {"response.audio.delta", {}},
        {"response.audio.done", {"[D]", "TestAgent AI speech transcription complete"}},
        {"response.function_call_arguments.delta", {"[D]", "TestAgent Function call delta: {\"ba"}},
        {"response.function_call_arguments.done", {"[I]", "TestAgent Function call arguments done: ", false}},
        {"transcription_session.updated", {}},
        {"rate_limits.updated", {"[I]", "TestAgent Function call completed"}},
        {"output_audio_buffer.started", {"[D]", "output_audio_buffer.started"}},
        {"output_audio_buffer.stopped", {"[D]", "output_audio_buffer.stopped"}},
        {"output_audio_buffer.cleared", {}},
    };

    std::ifstream in(tandrel::test::sourceDir() + "/tests/realtime/events/fixtures/server_events.json");
    const Json fixture = Json::parse(in);
    // Equal sizes, together with the lookup below, tie the fixture to the table one to one,
    // provided the fixture's types are distinct.
    ASSERT_EQ(fixture.size(), table.size());
    // Opening only the transport lets handlers that send, such as session.created and
    // response.done, go through without the connect setup.
    openTransport();

    for (const auto& event : fixture) {
        const std::string type = event["type"].get<std::string>();
        SCOPED_TRACE(type);
        const auto row = table.find(type);
        ASSERT_NE(row, table.end());
        const HandlerCase& expected = row->second;
        // The positions before the event are taken so that only this event's log text, sends and
        // session-pass entries are checked.
        const std::string before = log.text();
        const std::size_t sentBefore = connector->sent.size();
        const std::size_t passBefore = hooks.sessionPass.entries.size();

        handle(event.dump());
        // Lets work queued by the handler finish before its effects are checked.
        processEvents();

        const std::string added = log.text().substr(before.size());
        const auto lines = logLines(added);
        if (expected.label.empty()) {
            EXPECT_TRUE(lines.empty()) << added;
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().label, expected.label);
            // An exact row compares the whole message. Otherwise rfind at position 0 requires the
            // message to start with the expected text.
            if (expected.exact)
                EXPECT_EQ(lines.front().message, expected.line);
            else
                EXPECT_EQ(lines.front().message.rfind(expected.line, 0), 0u) << lines.front().message;
            // An empty alsoLogged is always found at position 0, so rows without one pass this
            // check.
            EXPECT_NE(added.find(expected.alsoLogged), std::string::npos) << added;
        }
        // Only the sends made after sentBefore belong to this event.
        std::vector<std::string> sent(connector->sent.begin() + static_cast<std::ptrdiff_t>(sentBefore),
                                      connector->sent.end());
        EXPECT_EQ(frames::typesOf(sent), expected.sent);
        std::vector<std::string> keys;
        for (auto at = hooks.sessionPass.entries.begin() + static_cast<std::ptrdiff_t>(passBefore);
             at != hooks.sessionPass.entries.end(); ++at)
            keys.push_back(at->first);
        EXPECT_EQ(keys, expected.passKeys);
    }
}

TEST_F(BaseAgentTest, TheArgumentsDoneLineCarriesTheEventInItsTextForm)
{
    const std::string frame =
        R"({"type":"response.function_call_arguments.done","response_id":"r1","item_id":"i3","output_index":0,"call_id":"call_1","arguments":"{\"bars\":4}"})";
    handle(frame);
    // The expected line embeds the frame as decodeServerFrame renders it, rather than the raw JSON
    // text.
    EXPECT_TRUE(log.contains("TestAgent Function call arguments done: " + decodeServerFrame(frame).toString()));
}

TEST_F(BaseAgentTest, AUserItemIsRememberedAndAnnouncedAnItemWithoutIdIsNot)
{
    // A user item, an item without an id and an assistant item. Only i1 and i2 are remembered,
    // only the user item is announced as transcribing, and all three log their creation.
    handle(frames::itemCreated("i1", "user"));
    handle(frames::itemCreated(std::nullopt));
    handle(frames::itemCreated("i2"));
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(log.countLinesStartingWith("TestAgent User message created, transcribing..."), 1);
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Conversation item created"), 3);
}

TEST_F(BaseAgentTest, TheUserTranscriptGoesToTheSessionPass)
{
    handle(R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"i1","transcript":"Mute the drums"})");
    ASSERT_EQ(hooks.sessionPass.valuesOf("speech").size(), 1u);
    EXPECT_EQ(hooks.sessionPass.valuesOf("speech")[0], (Json{{"user", "Mute the drums"}}));
}

// --- Session creation and update ------------------------------------------------------------------

TEST_F(BaseAgentTest, SessionCreatedSetsTheSessionIdAndSendsTheUpdate)
{
    struct Case {
        std::optional<std::string> id;
        std::string sessionId;
        std::string logged;
    };
    // Without an id the agent takes "unknown_session" as its session id, while the log line shows
    // "null".
    for (const Case& c : {Case{"sess_9", "sess_9", "sess_9"}, Case{std::nullopt, "unknown_session", "null"}}) {
        SCOPED_TRACE(c.sessionId);
        // Each case needs a fresh agent and transport, because session.created changes the session
        // id and the sends.
        agent = makeAgent();
        openTransport();
        handle(frames::sessionCreated(c.id));
        processEvents();
        EXPECT_EQ(agent->sessionId(), c.sessionId);
        EXPECT_EQ(hooks.sessionPass.realtimeSessionId(), c.sessionId);
        ASSERT_EQ(connector->sent.size(), 1u);
        // The one send is the agent's sessionUpdate in compact dump() form.
        EXPECT_EQ(connector->sent[0], agent->sessionUpdate.dump());
        EXPECT_TRUE(log.contains("TestAgent Session created, updating session state to ready " + c.logged));
    }
}

TEST_F(BaseAgentTest, TheSessionUpdateIsMeasuredTracedAndSentCompact)
{
    struct Case {
        std::string update;
        std::string tracedInstructions;
    };
    // Instructions with non-ASCII text, null instructions, no instructions key, and no session at
    // all. The last three are traced as "none".
    const std::vector<Case> cases = {
        {R"({"type": "session.update", "session": {"instructions": "Grüße 🎵 und Takte"}})", "Grüße 🎵 und Takte"},
        {R"({"type": "session.update", "session": {"instructions": null}})", "none"},
        {R"({"type": "session.update", "session": {"modalities": ["text"]}})", "none"},
        {R"({"type": "session.update"})", "none"},
    };
    openTransport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        hooks.tracer.calls.clear();
        hooks.sessionUsage.snapshots.clear();
        connector->sent.clear();
        agent->sessionUpdate = Json::parse(c.update);

        // Passing true also requests a response, so a response.create follows the update.
        run(agent->sendSessionUpdate(true));

        const std::string compact = Json::parse(c.update).dump();
        EXPECT_EQ(connector->sent, (std::vector<std::string>{compact, R"({"type":"response.create"})"}));
        ASSERT_EQ(hooks.sessionUsage.snapshots.size(), 1u);
        // chars counts UTF-16 units of the compact text. "ü" and "ß" count one unit each and "🎵"
        // counts two, whereas in UTF-8 bytes they take two, two and four.
        EXPECT_EQ(hooks.sessionUsage.snapshots[0].chars, QString::fromStdString(compact).size());
        EXPECT_EQ(hooks.tracer.calls, (std::vector<std::string>{"update TestAgent " + c.tracedInstructions}));
    }
    // One line of each kind per case gives four of each.
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Session update sent"), 4);
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Response requested after session update"), 4);
}

TEST_F(BaseAgentTest, AMissingOrFailingUsageWriterDoesNotStopTheSessionUpdate)
{
    // Both cases set a snapshot failure. For "missing" the agent is built with no usage writer, so
    // that failure is never reached.
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "failing");
        hooks.sessionUsage.snapshotFailure = "disk full";
        agent = makeAgent({}, !missing);
        openTransport();
        run(agent->sendSessionUpdate());
        EXPECT_EQ(frames::typesOf(connector->sent), (std::vector<std::string>{"session.update"}));
    }
    // Neither case writes an error line, and the update is still sent.
    EXPECT_EQ(log.text().find("[E]"), std::string::npos);
}

// --- Connecting -------------------------------------------------------------------------------------

TEST_F(BaseAgentTest, ConnectingConfiguresTheSessionThenRegistersToolsAndTellsTheController)
{
    connectAgent();
    ASSERT_EQ(connector->connectCalls.size(), 1u);
    EXPECT_EQ(connector->connectCalls[0].url, kUrl);
    EXPECT_EQ(connector->connectCalls[0].model, "gpt-realtime");
    EXPECT_EQ(connector->connectCalls[0].token, kToken);
    EXPECT_TRUE(agent->isConnected());
    EXPECT_EQ(agent->registerToolsCalls, 1);
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created", "connected"}));
    // Tracing starts, then traces the update with its instructions, then completes with the id
    // from session.created.
    EXPECT_EQ(hooks.tracer.calls, (std::vector<std::string>{"started TestAgent", "update TestAgent Answer briefly.",
                                                            "completed TestAgent sess_1"}));
    // Connecting sends only the session update. No response.create follows, because the connect
    // does not request a response.
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"session.update"}));
    EXPECT_FALSE(agent->isWaitingForSessionUpdate());
}

TEST_F(BaseAgentTest, ASecondSessionUpdatedOnlyLogs)
{
    connectAgent();
    // session.updated after the connect has finished neither registers the tools again nor tells
    // the controller again.
    handle(frames::sessionUpdated());
    EXPECT_EQ(agent->registerToolsCalls, 1);
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created", "connected"}));
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Session updated successfully: "), 2);
}

TEST_F(BaseAgentTest, AFailedConnectLeavesTheAgentUnconnectedAndNotListening)
{
    // Makes the connector's connect throw with this text, before any frame is exchanged.
    connector->connectFailure = "connection refused";
    EXPECT_THROW(run(agent->connectAndSetupListener(kUrl, kToken)), AppError);
    EXPECT_FALSE(agent->isConnected());
    EXPECT_FALSE(agent->isWaitingForSessionUpdate());
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created"}));
    // A frame delivered after the failed connect finds no listener, so no item id is remembered.
    connector->deliver(frames::itemCreated("i1"));
    processEvents();
    EXPECT_TRUE(agent->conversationItemIds().empty());
}

TEST_F(BaseAgentTest, ConnectingAgainHandlesEachLaterFrameOnce)
{
    // Each connect registers the tools again, but the later frame is handled once: i9 appears a
    // single time.
    connectAgent();
    connectAgent();
    connector->deliver(frames::itemCreated("i9"));
    processEvents();
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i9"}));
    EXPECT_EQ(agent->registerToolsCalls, 2);
}

TEST_F(BaseAgentTest, FramesThatCannotBeReadAndFailingHandlersAreDroppedAndTheNextIsHandled)
{
    connectAgent();
    // Makes the speech_started handler throw. The four frames are: truncated JSON, an unknown
    // type, response.done without a response, and speech_started.
    agent->failOnSpeechStarted = true;
    for (const std::string& frame : {std::string("{\"type\": \"session.updated\","),
                                    std::string(R"({"type":"no.such.event"})"),
                                    std::string(R"({"type":"response.done","event_id":"e1"})"),
                                    std::string(R"({"type":"input_audio_buffer.speech_started","audio_start_ms":1,"item_id":"i1"})")})
        connector->deliver(frame);
    // A good frame after the four shows that the read loop kept going past every one of them.
    connector->deliver(frames::itemCreated("i7"));
    ASSERT_TRUE(waitUntil([&] { return !agent->conversationItemIds().empty(); }));
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i7"}));
    // The unknown kind is dropped with a warning; the other three are faults.
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 3);
}

// --- Waits ------------------------------------------------------------------------------------------

TEST_F(BaseAgentTest, AWaitFailsAtOnceWhenTheServiceClosesTheConnection)
{
    // Limits far beyond the test: a wait that ended by its time-out would fail with TimeoutError.
    const BaseAgentSettings patient{20s, 20s, {}};
    {
        SCOPED_TRACE("session.updated");
        agent = makeAgent(patient);
        auto connecting = agent->connectAndSetupListener(kUrl, kToken);
        // The service closes the connection while the connect is waiting for session.updated.
        connector->closeByService(1006, "connection lost");
        try {
            run(std::move(connecting));
            ADD_FAILURE() << "the connect completed";
        } catch (const StateError& error) {
            // The error text carries the close code the service gave.
            EXPECT_NE(std::string(error.what()).find("closed by the service (code 1006)"), std::string::npos);
        }
        EXPECT_FALSE(agent->isWaitingForSessionUpdate());
    }
    {
        SCOPED_TRACE("answer");
        agent = makeAgent(patient);
        connectAgent();
        auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
        EXPECT_TRUE(agent->isWaitingForResponse());
        // Closing the connection while an answer is awaited must end that wait with StateError at
        // once.
        connector->closeByService();
        EXPECT_THROW(run(std::move(asking)), StateError);
        EXPECT_FALSE(agent->isWaitingForResponse());
    }
}

TEST_F(BaseAgentTest, AConversationTheServiceEndsReadsDisconnectedAndTheAgentIsToldOnce)
{
    connectAgent();
    ASSERT_TRUE(agent->isConnected());
    // A close by the service, unlike the agent's own disconnect, counts as a lost connection.
    connector->closeByService(1011, "server going away");
    ASSERT_TRUE(waitUntil([&] { return !agent->lostConnections.empty(); }));
    processEvents();
    EXPECT_FALSE(agent->isConnected());
    // The agent hears of the loss exactly once.
    ASSERT_EQ(agent->lostConnections.size(), 1u);
    EXPECT_EQ(agent->lostConnections[0].code, 1011);
    EXPECT_TRUE(log.contains("TestAgent Conversation lost"));
    // The controller hears of it when the agent connects again, not before.
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created", "connected"}));

    // Connecting again works and reads live again; a later disconnect of ours is no loss.
    connectAgent();
    EXPECT_TRUE(agent->isConnected());
    // The agent's own disconnect adds nothing to lostConnections.
    run(agent->disconnect());
    processEvents();
    EXPECT_EQ(agent->lostConnections.size(), 1u);
}

TEST_F(BaseAgentTest, AWaitFailsWhenItsTimeRunsOut)
{
    // Both limits are 50ms, the first for session.updated and the second for the answer.
    const BaseAgentSettings hasty{50ms, 50ms, {}};
    {
        SCOPED_TRACE("session.updated");
        agent = makeAgent(hasty);
        try {
            // No frame is delivered, so session.updated never arrives and the error names it.
            run(agent->connectAndSetupListener(kUrl, kToken));
            ADD_FAILURE() << "the connect completed";
        } catch (const TimeoutError& error) {
            EXPECT_NE(std::string(error.what()).find("session.updated"), std::string::npos);
        }
        EXPECT_EQ(agent->registerToolsCalls, 0);
        EXPECT_EQ(std::count(hooks.controller.calls.begin(), hooks.controller.calls.end(), "connected"), 0);
    }
    {
        SCOPED_TRACE("answer");
        agent = makeAgent(hasty);
        connectAgent();
        // No response.done is delivered, so only the time-out can end this wait.
        EXPECT_THROW(run(agent->sendMessageAndRequestResponse("Play", "m1")), TimeoutError);
        EXPECT_FALSE(agent->isWaitingForResponse());
        // A late answer finds no wait and only logs.
        handle(frames::responseDone(Json::array({frames::message(std::nullopt)})));
    }
}

TEST_F(BaseAgentTest, DisconnectEndsAPendingWaitAndStopsListening)
{
    connectAgent();
    auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
    // Disconnecting ends the pending wait with StateError and tells the controller "disconnected".
    run(agent->disconnect());
    EXPECT_THROW(run(std::move(asking)), StateError);
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created", "connected", "disconnected"}));
    EXPECT_EQ(connector->disconnectCalls, 1);
    // A closed conversation never reads as live.
    EXPECT_FALSE(agent->isConnected());
    EXPECT_TRUE(agent->lostConnections.empty()); // ours is no loss
    // The session id survives the disconnect.
    EXPECT_EQ(agent->sessionId(), "sess_1");
    // After the disconnect the agent no longer listens, so this frame leaves no item id behind.
    connector->deliver(frames::itemCreated("i1"));
    processEvents();
    EXPECT_TRUE(agent->conversationItemIds().empty());
}

// --- Sending a message ----------------------------------------------------------------------------

TEST_F(BaseAgentTest, AUserMessageWithoutIdIsStampedSentThenAnsweredByTheNextPlainResponse)
{
    connectAgent();
    connector->sent.clear();
    // The timestamps on either side of the call bracket the id the agent stamps on the message.
    const auto before = QDateTime::currentMSecsSinceEpoch();
    auto asking = agent->sendMessageAndRequestResponse("Hello");
    const auto after = QDateTime::currentMSecsSinceEpoch();

    ASSERT_EQ(connector->sent.size(), 2u);
    const Json item = Json::parse(connector->sent[0]);
    EXPECT_EQ(connector->sent[0], item.dump()); // compact
    EXPECT_EQ(item["type"], "conversation.item.create");
    std::vector<std::string> keys;
    for (const auto& [key, value] : item["item"].items())
        keys.push_back(key);
    // The item's keys must come in this order: id, type, role, content.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "role", "content"}));
    const std::string id = item["item"]["id"].get<std::string>();
    // The id is milliseconds since the epoch, taken within the bracket. The round trip through
    // std::stoll and std::to_string rules out leading zeros or other extra characters.
    EXPECT_GE(std::stoll(id), before);
    EXPECT_LE(std::stoll(id), after);
    EXPECT_EQ(std::to_string(std::stoll(id)), id);
    EXPECT_EQ(item["item"]["type"], "message");
    EXPECT_EQ(item["item"]["role"], "user");
    EXPECT_EQ(item["item"]["content"], Json::parse(R"([{"type":"input_text","text":"Hello"}])"));
    EXPECT_EQ(connector->sent[1], R"({"type":"response.create"})");
    EXPECT_TRUE(log.contains("TestAgent Sent simulated user message: Hello"));

    // Function calls keep it waiting; the next response without any ends it.
    handle(frames::responseDone(Json::array({frames::functionCall("call_1", "play")})));
    EXPECT_TRUE(agent->isWaitingForResponse());
    handle(frames::responseDone(Json::array({frames::message(std::nullopt)})));
    run(std::move(asking));
    EXPECT_FALSE(agent->isWaitingForResponse());
}

TEST_F(BaseAgentTest, AFailedSendIsLoggedAndCompletesWithoutWaiting)
{
    // The transport was never opened, so the send fails, is logged as an error, and no wait is
    // started.
    run(agent->sendMessageAndRequestResponse("Hello", "m1")); // the transport is not open
    EXPECT_FALSE(agent->isWaitingForResponse());
    const auto lines = logLines(log.text());
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.message.rfind("TestAgent Error sending simulated user message", 0) == 0;
    });
    ASSERT_NE(failed, lines.end());
    EXPECT_EQ(failed->label, "[E]");
}

TEST_F(BaseAgentTest, ANewerMessageEndsTheEarlierWaitAsAnswered)
{
    connectAgent();
    // Asking again ends the first wait as answered without any response.done. The second message
    // is still waiting afterwards.
    auto first = agent->sendMessageAndRequestResponse("One", "m1");
    auto second = agent->sendMessageAndRequestResponse("Two", "m2");
    run(std::move(first));
    EXPECT_TRUE(agent->isWaitingForResponse());
    handle(frames::responseDone(Json::array({frames::message(std::nullopt)})));
    run(std::move(second));
    EXPECT_FALSE(agent->isWaitingForResponse());
}

// --- Response done ------------------------------------------------------------------------------

TEST_F(BaseAgentTest, AnEmptyResponseWithUsageRecordsItAndEndsTheWait)
{
    connectAgent();
    auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
    // An empty output still carries usage, under the response id resp_7.
    handle(frames::responseDone(Json::array(), true, "resp_7"));

    ASSERT_EQ(hooks.sessionUsage.saved.size(), 1u);
    EXPECT_EQ(hooks.sessionUsage.saved[0].data["id"], "resp_7");
    EXPECT_EQ(hooks.sessionUsage.saved[0].realtimeSessionId, "sess_1");
    EXPECT_EQ(hooks.sessionUsage.saved[0].kind, agents::SessionDataType::usage);
    const auto usage = hooks.sessionPass.valuesOf("usage(TestAgent)");
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0]["total_tokens"], 30);
    ASSERT_EQ(hooks.costs.reports.size(), 1u);
    EXPECT_EQ(hooks.costs.reports[0].sequenceNo, 0);
    EXPECT_EQ(hooks.costs.reports[0].modelName, "gpt-realtime");
    EXPECT_EQ(hooks.costs.reports[0].responseId, "resp_7");
    EXPECT_EQ(hooks.costs.reports[0].realtimeSessionId, "sess_1");
    EXPECT_EQ(hooks.costs.reports[0].usage.totalTokens, 30);
    // One report, numbered 0, moves the shared counter on to 1.
    EXPECT_EQ(BaseAgent::usageSequenceNo(), 1);
    // A response with no calls logs an empty list "()".
    EXPECT_TRUE(log.contains("TestAgent Found function calls in response.done: ()"));
    run(std::move(asking));
}

TEST_F(BaseAgentTest, TwoCallsRunInOrderFirstWithTheUsageThenOneResponseRequest)
{
    connectAgent();
    auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
    connector->sent.clear();
    // Output order: call, message, call. The message between the two calls does not stop the
    // second one.
    handle(frames::responseDone(
        Json::array({frames::functionCall("call_a", "first"), frames::message(std::nullopt),
                     frames::functionCall("call_b", "second")})));

    ASSERT_EQ(agent->handledCalls.size(), 2u);
    EXPECT_EQ(agent->handledCalls[0].call.name, "first");
    // Only the first call is handed the response's usage.
    EXPECT_TRUE(agent->handledCalls[0].usage.has_value());
    EXPECT_EQ(agent->handledCalls[1].call.name, "second");
    EXPECT_FALSE(agent->handledCalls[1].usage.has_value());
    // One output item per call, in order, then a single response.create for both.
    EXPECT_EQ(sentTypes(), (std::vector<std::string>{"conversation.item.create", "conversation.item.create",
                                                     "response.create"}));
    EXPECT_TRUE(log.contains("TestAgent Found function calls in response.done: (first, second)"));
    // A response that held calls does not end the wait; the empty response after it does.
    EXPECT_TRUE(agent->isWaitingForResponse());
    handle(frames::responseDone(Json::array()));
    run(std::move(asking));
}

TEST_F(BaseAgentTest, AFailingCallStillGetsOneErrorOutputAndTheRestGoesOn)
{
    connectAgent();
    // The call named "first" fails in the test agent with an error whose message contains "the
    // tool broke".
    agent->failingCalls = {"first"};
    connector->sent.clear();
    handle(frames::responseDone(
        Json::array({frames::functionCall("call_a", "first"), frames::functionCall("call_b", "second")})));

    ASSERT_EQ(agent->handledCalls.size(), 2u);
    ASSERT_EQ(sentTypes(), (std::vector<std::string>{"conversation.item.create", "conversation.item.create",
                                                     "response.create"}));
    std::vector<std::string> callIds;
    for (int i = 0; i < 2; ++i) {
        const Json event = Json::parse(connector->sent[static_cast<std::size_t>(i)]);
        EXPECT_EQ(event["item"]["type"], "function_call_output");
        callIds.push_back(event["item"]["call_id"].get<std::string>());
    }
    EXPECT_EQ(callIds, (std::vector<std::string>{"call_a", "call_b"}));
    // The output field is itself a JSON string, so it is parsed a second time to reach success and
    // message.
    const Json errorOutput = Json::parse(Json::parse(connector->sent[0])["item"]["output"].get<std::string>());
    EXPECT_EQ(errorOutput["success"], false);
    EXPECT_NE(errorOutput["message"].get<std::string>().find("the tool broke"), std::string::npos);
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Function call first failed"), 1);
}

TEST_F(BaseAgentTest, AFunctionCallWithoutArgumentsIsNoCall)
{
    connectAgent();
    auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
    connector->sent.clear();
    // A function_call item without arguments is not run and nothing is sent. The response then
    // counts as having no calls, so the wait ends.
    handle(frames::responseDone(Json::array({frames::functionCall("call_a", "first", std::nullopt)})));
    EXPECT_TRUE(agent->handledCalls.empty());
    EXPECT_TRUE(connector->sent.empty());
    run(std::move(asking));
}

TEST_F(BaseAgentTest, AResponseWithoutUsageRecordsNothing)
{
    openTransport();
    // Without usage nothing is saved or reported, and the counter stays at 0.
    handle(frames::responseDone(Json::array({frames::message(std::nullopt)}), false));
    EXPECT_TRUE(hooks.sessionUsage.saved.empty());
    EXPECT_TRUE(hooks.sessionPass.valuesOf("usage(TestAgent)").empty());
    EXPECT_TRUE(hooks.costs.reports.empty());
    EXPECT_EQ(BaseAgent::usageSequenceNo(), 0);
}

TEST_F(BaseAgentTest, TheFirstPartOfTheFirstItemGivesTheSpokenTranscript)
{
    struct Case {
        std::string name;
        Json output;
        std::vector<Json> speech;
    };
    // Only the first part of the first output item counts, and only if that part is audio. A
    // function call first or a text part gives no speech entry.
    const std::vector<Case> cases = {
        {"spoken answer", Json::array({frames::message("Hi")}), {Json{{"agent(TestAgent)_to_user", "Hi"}}}},
        {"written answer", Json::array({frames::message(std::nullopt)}), {}},
        {"first item without content", Json::array({frames::functionCall("c", "f"), frames::message("Hi")}), {}},
        {"no output", Json::array(), {}},
    };
    openTransport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.sessionPass.entries.clear();
        handle(frames::responseDone(c.output, false));
        EXPECT_EQ(hooks.sessionPass.valuesOf("speech"), c.speech);
    }
}

TEST_F(BaseAgentTest, UsageRecordingFailuresAreLoggedAndTheResponseIsStillHandled)
{
    struct Case {
        std::string name;
        bool withSessionUsage;
        std::optional<std::string> saveFailure;
        std::optional<std::string> costsFailure;
        std::string logged;
        std::string error;
        std::size_t reports;
    };
    // No writer gives "not available", a failing writer gives its own error, and in both the costs
    // are still reported. A costs failure leaves no report.
    const std::vector<Case> cases = {
        {"no usage writer", false, {}, {}, "TestAgent Failed to save session usage", "not available", 1},
        {"failing usage writer", true, "disk full", {}, "TestAgent Failed to save session usage", "disk full", 1},
        {"failing costs", true, {}, "backend down", "Failed to process usage data for costs", "backend down", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.sessionUsage.saveFailure = c.saveFailure;
        hooks.costs.failure = c.costsFailure;
        hooks.costs.reports.clear();
        hooks.sessionPass.entries.clear();
        // Each case resets the counter, so the one report per case moves it from 0 to 1.
        BaseAgent::resetUsageSequenceNo();
        agent = makeAgent({}, c.withSessionUsage);
        connectAgent();
        auto asking = agent->sendMessageAndRequestResponse("Play", "m1");
        const std::string before = log.text();

        handle(frames::responseDone(Json::array()));

        const std::string added = log.text().substr(before.size());
        const auto lines = logLines(added);
        const auto failed = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) {
            return l.message.rfind(c.logged, 0) == 0;
        });
        ASSERT_NE(failed, lines.end()) << added;
        EXPECT_EQ(failed->label, "[E]");
        EXPECT_NE(added.find(c.error), std::string::npos);
        EXPECT_EQ(hooks.costs.reports.size(), c.reports);
        // Even when recording fails, the usage reaches the session pass and the counter still
        // advances.
        EXPECT_EQ(hooks.sessionPass.valuesOf("usage(TestAgent)").size(), 1u);
        EXPECT_EQ(BaseAgent::usageSequenceNo(), 1);
        run(std::move(asking));
    }
}

TEST_F(BaseAgentTest, UsageSequenceNumbersAreSharedByAllAgentsAndResetByAnyDisconnect)
{
    auto first = makeAgent();
    // The first transport is saved before the second makeAgent points connector at the second
    // agent's transport.
    auto* firstConnector = connector;
    auto second = makeAgent();
    run(firstConnector->connect(kUrl, "gpt-realtime", kToken));
    run(connector->connect(kUrl, "gpt-realtime", kToken));
    const std::string done = frames::responseDone(Json::array());

    run(first->handleFrame(done));
    run(second->handleFrame(done));
    run(first->handleFrame(done));
    run(second->disconnect());
    run(first->handleFrame(done));

    // first gets 0, second gets 1, first gets 2; then second's disconnect resets the shared
    // counter, so first gets 0 again.
    EXPECT_EQ(hooks.costs.sequenceNumbers(), (std::vector<std::int64_t>{0, 1, 2, 0}));
}

// --- Clearing the history ---------------------------------------------------------------------------

TEST_F(BaseAgentTest, ClearingBeforeAnyConnectionSendsNothingAndKeepsTheIds)
{
    // Only the transport is open and the agent never connected, so clearing sends no deletes and
    // keeps i1.
    openTransport();
    handle(frames::itemCreated("i1"));
    run(agent->clearPreviousConversationHistory());
    EXPECT_TRUE(connector->sent.empty());
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i1"}));
}

TEST_F(BaseAgentTest, ClearingDeletesEveryRememberedItemInOrderAndForgetsThem)
{
    connectAgent();
    handle(frames::itemCreated("i1"));
    handle(frames::itemCreated("i2"));
    connector->sent.clear();
    // Deletes go out in the order the items were created, and the remembered ids are emptied.
    run(agent->clearPreviousConversationHistory());
    EXPECT_EQ(connector->sent, (std::vector<std::string>{R"({"type":"conversation.item.delete","item_id":"i1"})",
                                                         R"({"type":"conversation.item.delete","item_id":"i2"})"}));
    EXPECT_TRUE(agent->conversationItemIds().empty());
}

TEST_F(BaseAgentTest, AnItemCreatedWhileClearingIsKeptForTheNextPass)
{
    auto holding = std::make_unique<HoldingConnector>();
    auto* transport = holding.get();
    agent = makeAgent({}, true, std::move(holding));
    connectAgent();
    handle(frames::itemCreated("i1"));
    connector->sent.clear();

    // The first delete, the one for i1, holds until i2 has been remembered, so i2 arrives in the
    // middle of the clearing pass.
    transport->holdFirstSendUntil = [this] { return agent->conversationItemIds().size() == 2; };
    // i2 goes through the transport, so the agent handles it while the first send is held.
    connector->deliver(frames::itemCreated("i2"));
    run(agent->clearPreviousConversationHistory());

    // Only the ids known when the pass began are deleted, so i2 stays for the next clearing.
    EXPECT_EQ(connector->sent, (std::vector<std::string>{R"({"type":"conversation.item.delete","item_id":"i1"})"}));
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i2"}));
}

} // namespace
} // namespace tandrel::realtime
