// The conversation over the real WebSocket transport against the fake realtime service.
#include "TestAgent.h"

#include "core/errors/AppError.h"
#include "fakerealtime/FakeRealtime.h"
#include "peers/ClientSecrets.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::PeerBehaviour;
using fakerealtime::ScriptedResponse;
using realtime::test::TestAgent;
using tandrel::test::AgentHookDoubles;
using tandrel::test::LogCapture;
using tandrel::test::run;

// Minted once for the whole test program with a one-hour lifetime. Every fixture's destructor
// checks that this exact text never appears in the captured log.
const std::string kToken = peers::mintClientSecret(std::chrono::hours(1));

class BaseAgentPeerTest : public ::testing::Test {
protected:
    // The usage sequence number is shared by every agent, so each test resets it to start counting
    // from 0, as AToolCallTurnThenAFinalAnswer expects {0, 1}.
    BaseAgentPeerTest() { BaseAgent::resetUsageSequenceNo(); }
    ~BaseAgentPeerTest() override
    {
        // The credential travels in the handshake only, never into a log line.
        EXPECT_FALSE(log.contains(kToken));
    }

    std::unique_ptr<TestAgent> makeAgent(BaseAgentSettings settings = {})
    {
        // Each agent gets a fresh WebSocket connector of its own. The third argument is true, the
        // same place where BaseAgentTest passes withSessionUsage.
        return std::make_unique<TestAgent>(std::make_unique<WebSocketAgentConnector>(), hooks, true, settings);
    }

    // log is declared first, so it is built before the peer and is still alive when the destructor
    // body checks it.
    LogCapture log;
    FakeRealtime peer;
    AgentHookDoubles hooks;
};

TEST_F(BaseAgentPeerTest, AToolCallTurnThenAFinalAnswer)
{
    // The first scripted response asks for one tool call, and the second ends the turn with a
    // spoken transcript.
    peer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"call_1", "setVolume", R"({"volume":-6})"}}},
                          ScriptedResponse{.transcript = "Volume set."}});
    auto agent = makeAgent();

    run(agent->connectAndSetupListener(peer.url(), kToken));
    run(agent->sendMessageAndRequestResponse("Set the volume", "m1"));

    // First session.update at connect time, then the user item with its response.create, then the
    // tool's output item with a second response.create.
    EXPECT_EQ(peer.eventTypes(), (std::vector<std::string>{"session.update", "conversation.item.create",
                                                           "response.create", "conversation.item.create",
                                                           "response.create"}));
    ASSERT_EQ(peer.handshakes().size(), 1u);
    EXPECT_EQ(peer.handshakes()[0].header("Authorization"), std::string("Bearer ") + kToken);
    // Exactly one function_call_output must go out, and it must echo call_1.
    int outputs = 0;
    for (const auto& event : peer.events()) {
        const auto json = fakerealtime::Json::parse(event.text);
        if (json["type"] == "conversation.item.create" && json["item"]["type"] == "function_call_output") {
            EXPECT_EQ(json["item"]["call_id"], "call_1");
            ++outputs;
        }
    }
    EXPECT_EQ(outputs, 1);
    ASSERT_EQ(agent->handledCalls.size(), 1u);
    EXPECT_EQ(agent->handledCalls[0].call.arguments, R"({"volume":-6})");
    // Each of the two response.done frames is reported with usage, numbered 0 and 1 from the
    // counter reset in the constructor.
    EXPECT_EQ(hooks.costs.sequenceNumbers(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(agent->sessionId(), "sess_fake_1");
    EXPECT_EQ(hooks.sessionPass.realtimeSessionId(), "sess_fake_1");
    // The speech entry comes from the transcript of the second response.
    EXPECT_EQ(hooks.sessionPass.valuesOf("speech"), (std::vector<Json>{Json{{"agent(TestAgent)_to_user", "Volume set."}}}));
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created", "connected"}));
}

TEST_F(BaseAgentPeerTest, MalformedFramesAreDroppedAndTheAgentKeepsWorking)
{
    auto agent = makeAgent();
    run(agent->connectAndSetupListener(peer.url(), kToken));
    int asked = 0;
    for (const auto& frame : fakerealtime::malformedFrames()) {
        SCOPED_TRACE(frame.name);
        // Counts the three kinds of log line a dropped frame can leave; each malformed frame must
        // add exactly one of them.
        const auto dropped = [&] {
            return log.countLinesStartingWith("Uncaught error") + log.countLinesStartingWith("WebSocket: Binary frame")
                   + log.countLinesStartingWith("Realtime events of the unknown type");
        };
        const int before = dropped();
        peer.sendMalformed(frame);
        // The answer comes after the bad frame on the same socket, so the frame has been read by then.
        run(agent->sendMessageAndRequestResponse("Still there?", "m" + std::to_string(++asked)));
        EXPECT_EQ(dropped(), before + 1);
    }
    // A bad frame must not close the socket or cause a reconnect, so one connection serves the
    // whole loop.
    EXPECT_EQ(peer.openConnections(), 1);
    // Each question is answered and reported, so the number of cost reports matches the number of
    // malformed frames.
    EXPECT_EQ(hooks.costs.reports.size(), fakerealtime::malformedFrames().size());
}

TEST_F(BaseAgentPeerTest, ASocketDroppedMidResponseFailsTheWaitAtOnce)
{
    // The peer closes the socket partway through the response, before it sends response.done.
    peer.scriptResponses({ScriptedResponse{.dropBeforeDone = true}});
    // A wait that only ended by its time-out would fail with TimeoutError, not StateError.
    auto agent = makeAgent(BaseAgentSettings{20s, 20s, {}});
    run(agent->connectAndSetupListener(peer.url(), kToken));
    EXPECT_THROW(run(agent->sendMessageAndRequestResponse("Play", "m1")), StateError);
    EXPECT_FALSE(agent->isWaitingForResponse());
}

TEST_F(BaseAgentPeerTest, ARefusedHandshakeFailsTheConnect)
{
    // The peer refuses the upgrade, so the connect throws. The controller only ever hears
    // "created", and no tools are registered.
    peer.setBehaviour(PeerBehaviour{.refuseHandshake = true});
    auto agent = makeAgent();
    EXPECT_THROW(run(agent->connectAndSetupListener(peer.url(), kToken)), AppError);
    EXPECT_FALSE(agent->isConnected());
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created"}));
    EXPECT_EQ(agent->registerToolsCalls, 0);
}

TEST_F(BaseAgentPeerTest, ASessionNeverConfirmedFailsTheConnectOnItsTimeOut)
{
    // The peer never confirms the session, so only the 300ms first limit can end the connect's
    // wait. session.update is the only event sent.
    peer.setBehaviour(PeerBehaviour{.unanswered = {"session.update"}});
    auto agent = makeAgent(BaseAgentSettings{300ms, 20s, {}});
    EXPECT_THROW(run(agent->connectAndSetupListener(peer.url(), kToken)), TimeoutError);
    EXPECT_EQ(peer.eventTypes(), (std::vector<std::string>{"session.update"}));
    EXPECT_EQ(agent->registerToolsCalls, 0);
    EXPECT_EQ(hooks.controller.calls, (std::vector<std::string>{"created"}));
}

} // namespace
} // namespace tandrel::realtime
