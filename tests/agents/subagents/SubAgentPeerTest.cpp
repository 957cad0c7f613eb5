// The sub-agents over the WebSocket transport against the fake realtime service: a prompt with a
// tool turn, the ways a prompt fails, the fallback answer and the connection's life.

#include "SubAgentTestBed.h"

#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"

namespace tandrel::test {
namespace {

using agents::SubAgent;
using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::ScriptedResponse;
using namespace std::chrono_literals;

// Drives a TrackAgent over a real WebSocket to the fake realtime peer, then checks the wire events
// the peer received and the operations the recording facade ran. One secret is minted for all
// tests. Each test scripts the peer's responses or behaviour, connects, prompts, then reads back
// what was sent. The cases cover a tool turn end to end, failing prompts (not connected, timed
// out, dropped, refused), reconnecting and joining a connect under way, the fallback answer,
// repeated connect cycles and clearing history after a session change.
const std::string kSecret = peers::mintClientSecret(std::chrono::hours(1));

// A config with a single tool, muteTracks. Its executor runs the standard track update with mute
// set to true, through the facade passed in.
agents::YoxAgentConfig oneToolConfig(std::shared_ptr<DAWFacade> facade)
{
    tools::LocalToolFunction mute{
        "muteTracks", [](Json arguments, std::optional<agents::SessionMemory>, std::shared_ptr<DAWFacade> daw) {
            return tools::runStandardTool("muteTracks",
                                          Json{{"operationType", "track"},
                                               {"action", "update"},
                                               {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                                          std::move(arguments), std::move(daw));
        }};
    agents::AgentTool tool;
    tool.name = "muteTracks";
    tool.description = "Mutes tracks";
    tool.parameters = Json{{"type", "object"}, {"properties", {{"trackNames", {{"type", "array"}}}}}};
    std::map<std::string, agents::ToolExecutor> executors;
    executors["muteTracks"] = tools::wrapLocalToolCall(mute, facade);
    return agents::YoxAgentConfig("tandrelTrackManager", "Tracks", "You manage tracks.", {tool}, executors);
}

// Parses the text of each event of the given type that the peer received, in arrival order.
std::vector<Json> eventsOfType(const FakeRealtime& peer, const std::string& type)
{
    std::vector<Json> found;
    for (const auto& event : peer.events()) {
        if (event.type == type)
            found.push_back(Json::parse(event.text));
    }
    return found;
}

class SubAgentPeerTest : public SubAgentTestBed {
protected:
    SubAgentPeerTest() : SubAgentTestBed(kSecret) {}

    std::unique_ptr<SubAgent> makeTrackAgent(std::chrono::milliseconds responseTimeout = 10000ms)
    {
        return SubAgentTestBed::makeTrackAgent(oneToolConfig(env.facade), responseTimeout);
    }
};

TEST_F(SubAgentPeerTest, APromptRunsItsToolAndReturnsTheFinalOutput)
{
    // The first response asks for one muteTracks call. The second, which comes after the tool's
    // output is sent, ends the prompt with text.
    peer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"call_7", "muteTracks", R"({"trackNames":["Kick"]})"}}},
                          ScriptedResponse{.text = "Muted Kick."}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    ASSERT_TRUE(agent->isConnected());
    // Connecting registers the agent's tool with the system's tool service under the agent's name.
    EXPECT_TRUE(env.system.toolService().hasTool("muteTracks"));
    EXPECT_EQ(env.system.toolService().agentOf("muteTracks"), "tandrelTrackManager");

    const auto output = run(agent->processPrompt("mute the kick"));
    ASSERT_EQ(output.size(), 1u);
    ASSERT_TRUE(output[0].content);
    EXPECT_EQ(output[0].content->at(0).text, "Muted Kick.");
    // A prompt that ended with its answer leaves no answer due.
    EXPECT_FALSE(agent->isAnswerDue());

    const auto updates = eventsOfType(peer, "session.update");
    ASSERT_FALSE(updates.empty());
    // Keys are compared in the order the session object holds them. The order the agent writes
    // them is checked as well as which ones are there.
    std::vector<std::string> keys;
    for (auto it = updates[0]["session"].begin(); it != updates[0]["session"].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "modalities", "instructions", "tools"}));
    EXPECT_EQ(updates[0]["session"]["modalities"], Json::array({"text"}));

    const auto creates = eventsOfType(peer, "conversation.item.create");
    int outputs = 0;
    bool enriched = false;
    // Each function output must carry call_7 and report success. The enriched flag is overwritten
    // by every message item, so the last message sent decides whether it holds the marker and the
    // Kick In record.
    for (const auto& create : creates) {
        if (create["item"]["type"] == "function_call_output") {
            ++outputs;
            EXPECT_EQ(create["item"]["call_id"], "call_7");
            EXPECT_EQ(Json::parse(create["item"]["output"].get<std::string>())["success"], true);
        }
        if (create["item"]["type"] == "message") {
            const std::string text = create["item"]["content"][0]["text"];
            enriched = text.find("Instrument Defaults (matched):") != std::string::npos &&
                       text.find("\"Kick In\"") != std::string::npos;
        }
    }
    EXPECT_EQ(outputs, 1);
    EXPECT_TRUE(enriched);
    EXPECT_NE(std::find(env.facade->operations().begin(), env.facade->operations().end(), "muteTracks"),
              env.facade->operations().end());
}

TEST_F(SubAgentPeerTest, APromptFailsWhenTheAgentIsNotConnected)
{
    auto agent = makeTrackAgent();
    // A prompt before any connect is refused with StateError and leaves no answer owed.
    EXPECT_THROW(run(agent->processPrompt("anything")), StateError);
    EXPECT_FALSE(agent->isAnswerDue());
}

TEST_F(SubAgentPeerTest, ASilentServiceTimesOutAndBlocksTheNextPromptUntilTheSecondTimeOut)
{
    // The peer never answers response.create. With a 200 ms timeout, the first prompt times out
    // while its answer is still due. A second prompt is refused with StateError until that flag
    // clears by itself. After that, a third prompt is accepted again and times out.
    peer.setBehaviour({.unanswered = {"response.create"}});
    auto agent = makeTrackAgent(200ms);
    run(agent->connect(kSecret));
    EXPECT_THROW(run(agent->processPrompt("first")), TimeoutError);
    EXPECT_TRUE(agent->isAnswerDue());
    EXPECT_THROW(run(agent->processPrompt("second")), StateError);
    EXPECT_TRUE(waitUntil([&] { return !agent->isAnswerDue(); }));
    EXPECT_THROW(run(agent->processPrompt("third")), TimeoutError);
}

TEST_F(SubAgentPeerTest, ALateAnswerFreesTheAgentWithoutCompletingAnything)
{
    peer.setBehaviour({.unanswered = {"response.create"}});
    auto agent = makeTrackAgent(150ms);
    run(agent->connect(kSecret));
    EXPECT_THROW(run(agent->processPrompt("first")), TimeoutError);
    ASSERT_TRUE(agent->isAnswerDue());
    // A response.done sent after the timeout clears the due answer within 100 ms. It is handed to
    // no prompt.
    peer.sendEvent(Json::parse(R"({"type":"response.done","response":{"id":"r9","object":"realtime.response",
        "status":"completed","output":[{"id":"m9","type":"message","role":"assistant",
        "content":[{"type":"text","text":"late"}]}]}})"));
    EXPECT_TRUE(waitUntil([&] { return !agent->isAnswerDue(); }, 100ms));
}

TEST_F(SubAgentPeerTest, AConnectionDroppedMidPromptFailsItAndFreesTheAgent)
{
    // The peer closes the socket before response.done. Any exception is accepted, but the agent
    // must not be left owing an answer.
    peer.scriptResponses({ScriptedResponse{.dropBeforeDone = true}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    EXPECT_ANY_THROW(run(agent->processPrompt("mute the kick")));
    EXPECT_FALSE(agent->isAnswerDue());
}

TEST_F(SubAgentPeerTest, AConversationTheServiceClosedConnectsAgainAtTheNextPrompt)
{
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    // Dropping on the service side makes both the SubAgent's view and the base agent's own view
    // report disconnected.
    peer.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !agent->isConnected(); }));
    EXPECT_FALSE(agent->realtime::BaseAgent::isConnected());

    peer.scriptResponses({ScriptedResponse{.text = "Still here."}});
    // ensureConnected opens a second handshake and the next prompt runs on it. A second
    // ensureConnected while connected opens nothing.
    run(agent->ensureConnected(std::string(kSecret)));
    ASSERT_TRUE(agent->isConnected());
    const auto output = run(agent->processPrompt("anything left?"));
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(peer.handshakes().size(), 2u);
    // Already up: nothing more is opened.
    run(agent->ensureConnected(std::string(kSecret)));
    EXPECT_EQ(peer.handshakes().size(), 2u);
}

TEST_F(SubAgentPeerTest, AConnectUnderWayIsJoinedNotRepeated)
{
    auto agent = makeTrackAgent();
    // The connect task is held before it is run, so ensureConnected sees a connect under way. Only
    // one handshake may result.
    auto first = agent->connect(kSecret);
    ASSERT_TRUE(agent->isConnecting());
    run(agent->ensureConnected(std::string(kSecret)));
    run(std::move(first));
    EXPECT_TRUE(agent->isConnected());
    EXPECT_EQ(peer.handshakes().size(), 1u);
}

TEST_F(SubAgentPeerTest, AnAgentThatCannotConnectFailsAtOnceWithAClearReason)
{
    // Each reason is matched as a prefix of the error text, so trailing detail is allowed.
    struct Case {
        const char* name;
        bool refuse;
        std::optional<std::string> secret;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no secret", false, std::nullopt, "TrackAgent could not connect: there is no client secret to connect with"},
        {"service refuses", true, std::string(kSecret), "TrackAgent could not connect: WebSocket: connection failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // refuseHandshake is set for every case, so the no-secret case runs with the peer
        // accepting.
        peer.setBehaviour({.refuseHandshake = c.refuse});
        auto agent = makeTrackAgent();
        try {
            // Success counts as a failure. Only AppError is caught, so any other exception fails
            // the test outright. In both cases the agent must end neither connected nor
            // connecting.
            run(agent->ensureConnected(c.secret));
            ADD_FAILURE() << "connected";
        } catch (const AppError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
        }
        EXPECT_FALSE(agent->isConnected());
        EXPECT_FALSE(agent->isConnecting());
    }
}

TEST_F(SubAgentPeerTest, TheFallbackAnswerIsSentOnceWithItsMessage)
{
    // The scripted fallback call carries only originalRequest, with no reason or failed agent.
    peer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{
                              "call_f", "handleFallback", R"({"originalRequest":"make it warmer"})"}}},
                          ScriptedResponse{.text = "Tried."}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    run(agent->processPrompt("something odd"));
    int outputs = 0;
    for (const auto& create : eventsOfType(peer, "conversation.item.create")) {
        if (create["item"]["type"] != "function_call_output")
            continue;
        ++outputs;
        const Json output = Json::parse(create["item"]["output"].get<std::string>());
        // The message is a fixed lead-in plus the original request. Without a reason in the
        // arguments, reason is null.
        EXPECT_EQ(output["message"], "Let me try a different approach.\n\nOriginal request: make it warmer");
        EXPECT_EQ(output["handled"], true);
        EXPECT_EQ(output["reason"], nullptr);
    }
    EXPECT_EQ(outputs, 1);
    // Only the agent's own request after the last call: the fallback asks for none.
    EXPECT_EQ(eventsOfType(peer, "response.create").size(), 2u);
}

TEST_F(SubAgentPeerTest, ManyConnectCyclesLeaveNothingConnected)
{
    auto agent = makeTrackAgent();
    // Fifty connect and disconnect rounds on one agent. Each must take effect before the next.
    // Afterwards the peer must see every socket closed.
    for (int i = 0; i < 50; ++i) {
        run(agent->connect(kSecret));
        ASSERT_TRUE(agent->isConnected());
        run(agent->disconnect());
        ASSERT_FALSE(agent->isConnected());
    }
    EXPECT_TRUE(waitUntil([&] { return peer.openConnections() == 0; }));
}

TEST_F(SubAgentPeerTest, ADisconnectWhileConnectingLeavesTheAgentDisconnected)
{
    auto agent = makeTrackAgent();
    // disconnect runs before the connect task is awaited. The connect may then throw or finish,
    // but the agent must end disconnected with no socket open.
    auto connecting = agent->connect(kSecret);
    run(agent->disconnect());
    try {
        run(std::move(connecting));
    } catch (const std::exception&) {
        // Either the connect failed outright or it was closed right after; both leave it down.
    }
    EXPECT_FALSE(agent->isConnected());
    EXPECT_TRUE(waitUntil([&] { return peer.openConnections() == 0; }));
}

TEST_F(SubAgentPeerTest, ASessionChangeDeletesTheRememberedItemsAfterAReconnectToo)
{
    // The reconnect comes before the prompt, so the remembered item ids belong to the second
    // connection. The notifier's clear must still send conversation.item.delete over it.
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    run(agent->disconnect());
    run(agent->connect(kSecret));
    peer.scriptResponses({ScriptedResponse{.text = "Hi."}});
    run(agent->processPrompt("hello"));
    ASSERT_FALSE(agent->conversationItemIds().empty());
    notifier.notifyToClear();
    EXPECT_TRUE(waitUntil([&] { return !eventsOfType(peer, "conversation.item.delete").empty(); }));
}

} // namespace
} // namespace tandrel::test
