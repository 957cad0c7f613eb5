// How the conversation reads what the service sends and answers its calls: newer event kinds,
// numeric token limits, one run per call id, and sends after the agent has gone.
#include "AgentTestFrames.h"
#include "TestAgent.h"

#include "core/async/Delay.h"
#include "realtime/connector/FakeAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

namespace frames = test::frames;
using namespace tandrel::test; // run, waitUntil, processEvents, the log capture and the hook doubles
using realtime::test::FakeAgentConnector;
using realtime::test::TestAgent;

constexpr const char* kUrl = "wss://127.0.0.1:9/v1/realtime";
constexpr const char* kToken = "ek_turns_secret_4711";

// Holds a call until the test lets it finish; then answers it through the agent's guarded sender.
struct Gate {
    // The held call sets entered once it is running, so the test knows it is suspended before it
    // destroys the agent; the call checks open every millisecond; finished is set only after the
    // send has returned.
    bool entered = false;
    bool open = false;
    bool finished = false;
};

class HeldCallAgent : public TestAgent {
public:
    using TestAgent::TestAgent;
    // Shared so that the test and the held coroutine each keep the gate alive after the agent that
    // owns this pointer is destroyed.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

protected:
    QCoro::Task<void> handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage>) override
    {
        // The sender and the call id are taken by value before the first suspension, so the
        // coroutine never reaches back into the agent; a call with no id is answered with an empty
        // call_id.
        return holdThenAnswer(gate, guardedSender(), call.functionCallId.value_or(""));
    }

private:
    // Static: nothing of the agent is touched once it may be gone.
    static QCoro::Task<void> holdThenAnswer(std::shared_ptr<Gate> gate, SendFunction send, std::string callId)
    {
        gate->entered = true;
        // Waits by yielding to the event loop in 1ms steps instead of blocking, so the test can
        // destroy the agent while this call is suspended.
        while (!gate->open)
            co_await delay(1ms);
        Json output{{"type", "conversation.item.create"},
                    {"item", {{"type", "function_call_output"}, {"call_id", callId}, {"output", "{}"}}}};
        // If the agent has been destroyed by now, this goes through the guarded sender, which the
        // destruction test expects to log one dropped message rather than fail.
        co_await send(output.dump());
        gate->finished = true;
    }
};

class BaseAgentTurnsTest : public ::testing::Test {
protected:
    // Resets BaseAgent's static usage sequence in each fixture, so that every test starts from the
    // same number whatever ran before it.
    BaseAgentTurnsTest() { BaseAgent::resetUsageSequenceNo(); }

    template <class A = TestAgent>
    std::unique_ptr<A> makeAgent()
    {
        auto transport = std::make_unique<FakeAgentConnector>();
        // A raw pointer is kept before ownership moves into the agent; it stays valid only while
        // that agent lives, and the tests stop using it once they reset the agent.
        connector = transport.get();
        return std::make_unique<A>(std::move(transport), hooks, true, BaseAgentSettings{});
    }

    void connect(BaseAgent& target, const std::string& sessionUpdated = frames::sessionUpdated())
    {
        // The connect task is created before the two frames are queued, and run drives it until
        // the setup finishes on the session.updated frame.
        auto connecting = target.connectAndSetupListener(kUrl, kToken);
        connector->deliver(frames::sessionCreated("sess_1"));
        connector->deliver(sessionUpdated);
        run(std::move(connecting));
    }

    // Parses every recorded send and counts the function_call_output items for one call id; the
    // tests use it to show that a call was answered exactly once.
    int outputsFor(const std::string& callId) const
    {
        int count = 0;
        for (const auto& text : connector->sent) {
            const Json event = Json::parse(text);
            if (event["type"] == "conversation.item.create" && event["item"]["type"] == "function_call_output"
                && event["item"]["call_id"] == callId)
                ++count;
        }
        return count;
    }

    LogCapture log;
    AgentHookDoubles hooks;
    FakeAgentConnector* connector = nullptr;
};

// --- Event kinds the reader does not know ------------------------------------------------------------

TEST_F(BaseAgentTurnsTest, NewerEventKindsAreDroppedWithOneWarningPerKindAndConversation)
{
    const std::vector<std::string> newer{
        "conversation.item.added",
        "conversation.item.done",
        "response.output_audio.delta",
        "response.output_audio_transcript.delta",
        "response.output_text.delta",
        "input_audio_buffer.timeout_triggered",
        "conversation.item.input_audio_transcription.segment",
        "mcp_list_tools.in_progress",
        "response.mcp_call.completed",
    };
    auto agent = makeAgent();
    connect(*agent);
    for (int round = 0; round < 2; ++round)
        for (const auto& type : newer)
            connector->deliver(Json{{"type", type}, {"event_id", "ev"}, {"item", {{"id", "x"}}}}.dump());
    // A known item.created frame follows the unknown ones; waiting for its id shows that the
    // reader survived them and got past the earlier frames.
    connector->deliver(frames::itemCreated("i7"));
    ASSERT_TRUE(waitUntil([&] { return !agent->conversationItemIds().empty(); }));
    EXPECT_EQ(agent->conversationItemIds(), (std::vector<std::string>{"i7"}));
    for (const auto& type : newer)
        EXPECT_EQ(log.countLinesStartingWith("Realtime events of the unknown type \"" + type + "\""), 1) << type;
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 0);

    // A new conversation warns afresh.
    connector->deliver(frames::sessionCreated("sess_2"));
    // After sess_2 is created the same kind must warn a second time, so the record of warned kinds
    // is kept per conversation.
    connector->deliver(Json{{"type", newer.front()}}.dump());
    ASSERT_TRUE(waitUntil([&] {
        return log.countLinesStartingWith("Realtime events of the unknown type \"" + newer.front() + "\"") == 2;
    }));
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 0);
}

TEST_F(BaseAgentTurnsTest, AKnownKindWithABrokenFieldIsStillAFault)
{
    auto agent = makeAgent();
    connect(*agent);
    // A response.done with no response body is a known kind with a broken field, so it must
    // surface as exactly one uncaught error rather than a quiet drop.
    connector->deliver(R"({"type":"response.done","event_id":"e1"})");
    ASSERT_TRUE(waitUntil([&] { return log.countLinesStartingWith("Uncaught error") == 1; }));
}

TEST_F(BaseAgentTurnsTest, ANumericTokenLimitInTheSessionUpdateCompletesTheSetup)
{
    auto agent = makeAgent();
    // The limit is a number rather than a string; setup must still finish, with one tool
    // registration, no more waiting, and the update logged with 4096 in it.
    connect(*agent, Json{{"type", "session.updated"},
                         {"session", {{"id", "sess_1"}, {"max_response_output_tokens", 4096}}}}
                        .dump());
    EXPECT_EQ(agent->registerToolsCalls, 1);
    EXPECT_FALSE(agent->isWaitingForSessionUpdate());
    EXPECT_TRUE(log.contains("\"max_response_output_tokens\":4096"));
}

// --- One run per call id ------------------------------------------------------------------------------

TEST_F(BaseAgentTurnsTest, ACallIdIsRunOnceAcrossARepeatInOneResponseAndAReplayedResponse)
{
    auto agent = makeAgent();
    connect(*agent);
    // The frames sent during connect are cleared, so the list holds only what this turn sends.
    connector->sent.clear();
    const std::string twice = frames::responseDone(
        Json::array({frames::functionCall("call_m", "mute"), frames::functionCall("call_m", "mute")}));
    // The same call id twice in one response runs once and gets one output, followed by a single
    // response.create.
    run(agent->handleFrame(twice));
    EXPECT_EQ(agent->handledCalls.size(), 1u);
    EXPECT_EQ(outputsFor("call_m"), 1);
    EXPECT_EQ(frames::typesOf(connector->sent),
              (std::vector<std::string>{"conversation.item.create", "response.create"}));

    // The same response again: nothing runs, nothing is sent, nobody is asked again.
    run(agent->handleFrame(twice));
    EXPECT_EQ(agent->handledCalls.size(), 1u);
    EXPECT_EQ(connector->sent.size(), 2u);
    // Three skip lines: the duplicate inside the first response, then both copies in the replayed
    // one.
    EXPECT_EQ(log.countLinesStartingWith("TestAgent Call call_m (mute) was run already; not again"), 3);

    // A new call beside the answered one runs alone.
    run(agent->handleFrame(frames::responseDone(
        Json::array({frames::functionCall("call_m", "mute"), frames::functionCall("call_n", "solo")}))));
    // In the mixed response, call_m is skipped once more while call_n runs and gets its own
    // output; call_m's output count stays at 1.
    ASSERT_EQ(agent->handledCalls.size(), 2u);
    EXPECT_EQ(agent->handledCalls[1].call.name, "solo");
    EXPECT_EQ(outputsFor("call_m"), 1);
    EXPECT_EQ(outputsFor("call_n"), 1);
}

TEST_F(BaseAgentTurnsTest, ANewConversationStartsItsCallIdsAfresh)
{
    auto agent = makeAgent();
    connect(*agent);
    const std::string call = frames::responseDone(Json::array({frames::functionCall("call_1", "play")}));
    run(agent->handleFrame(call));
    // A new session forgets the call ids it has seen, so the same call_1 runs again and
    // handledCalls reaches 2.
    run(agent->handleFrame(frames::sessionCreated("sess_2")));
    run(agent->handleFrame(call));
    EXPECT_EQ(agent->handledCalls.size(), 2u);
}

// --- Work that outlives the agent ---------------------------------------------------------------------

TEST_F(BaseAgentTurnsTest, TheGuardedSendersDropWhatComesAfterTheAgentHasGone)
{
    auto agent = makeAgent();
    connect(*agent);
    // These copies are taken while the agent is alive and are used after it is gone.
    const auto send = agent->guardedSender();
    const auto update = agent->guardedSessionUpdater();
    run(send(R"({"type":"response.create"})"));
    EXPECT_EQ(connector->sent.back(), R"({"type":"response.create"})");

    // After this, both copies must log and drop what they are given instead of reaching the
    // destroyed agent; exactly one line is expected for each.
    agent.reset();
    run(send(R"({"type":"response.create"})"));
    run(update(true));
    EXPECT_EQ(log.countLinesStartingWith("The agent went away; a message to send is dropped"), 1);
    EXPECT_EQ(log.countLinesStartingWith("The agent went away; a session update is dropped"), 1);
}

TEST_F(BaseAgentTurnsTest, AnAgentDestroyedWhileItsCallRunsEndsTheTurnQuietly)
{
    auto agent = makeAgent<HeldCallAgent>();
    connect(*agent);
    const auto gate = agent->gate;
    // The frame goes through the connector rather than handleFrame, so the call runs on the event
    // loop and the test keeps control while the call waits at the gate.
    connector->deliver(frames::responseDone(Json::array({frames::functionCall("call_h", "record")})));
    ASSERT_TRUE(waitUntil([&] { return gate->entered; }));

    // The agent is destroyed in the middle of the call; opening the gate then lets the held
    // coroutine send through the guarded sender of an agent that no longer exists.
    agent.reset();
    gate->open = true;
    ASSERT_TRUE(waitUntil([&] { return gate->finished; }));
    // The remaining events are processed so that the rest of the turn runs and logs its
    // dropped-response line before the lines are counted.
    processEvents();
    EXPECT_EQ(log.countLinesStartingWith("The agent went away; a message to send is dropped"), 1);
    EXPECT_EQ(log.countLinesStartingWith("The agent went away; the rest of a response is dropped"), 1);
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 0);
}

} // namespace
} // namespace tandrel::realtime
