// A sub-agent's turns against the fake realtime service: each call id runs one DAW command, an
// answer counts only for the prompt it belongs to, and an agent that goes while its tool runs
// leaves nothing behind that reaches it.

#include "SubAgentTestBed.h"

#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/async/Delay.h"

#include <algorithm>

namespace tandrel::test {
namespace {

using agents::SubAgent;
using fakerealtime::FakeFunctionCall;
using fakerealtime::ScriptedResponse;
using namespace std::chrono_literals;

// Tests how a TrackAgent handles response turns against the fake realtime peer. Some tests inject
// server events by hand; the test then counts what the peer received and what the DAW facade ran.
// Two tools are configured: muteTracks runs a real DAW command, and recordTake waits on a shared
// Gate until the test opens it, so a test can destroy the agent mid-tool. The helpers build
// response events, count event types and function outputs per call id, and count DAW operations.
const std::string kSecret = peers::mintClientSecret(std::chrono::hours(1));

// Shared by the test and the recordTake executor. entered shows the tool has started, and setting
// open lets it finish.
struct Gate {
    bool entered = false;
    bool open = false;
};

// Polls every millisecond until the gate opens, then returns an ok result. The coroutine holds its
// own shared_ptr to the gate, so it can keep running after the agent is gone.
QCoro::Task<agents::ToolResult> heldUntilOpen(std::shared_ptr<Gate> gate)
{
    gate->entered = true;
    while (!gate->open)
        co_await delay(1ms);
    co_return okResult("Recorded.");
}

// "muteTracks" runs the DAW command; "recordTake" waits at the gate.
agents::YoxAgentConfig toolsConfig(std::shared_ptr<DAWFacade> facade, std::shared_ptr<Gate> gate)
{
    tools::LocalToolFunction mute{
        "muteTracks", [](Json arguments, std::optional<agents::SessionMemory>, std::shared_ptr<DAWFacade> daw) {
            return tools::runStandardTool("muteTracks",
                                          Json{{"operationType", "track"},
                                               {"action", "update"},
                                               {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                                          std::move(arguments), std::move(daw));
        }};
    agents::AgentTool muteTool;
    muteTool.name = "muteTracks";
    muteTool.description = "Mutes tracks";
    muteTool.parameters = Json{{"type", "object"}, {"properties", {{"trackNames", {{"type", "array"}}}}}};
    agents::AgentTool recordTool;
    recordTool.name = "recordTake";
    recordTool.description = "Records a take";
    recordTool.parameters = Json{{"type", "object"}};
    std::map<std::string, agents::ToolExecutor> executors;
    executors["muteTracks"] = tools::wrapLocalToolCall(mute, facade);
    // The executor captures the gate by value. Every recordTake call waits on the same gate the
    // test holds.
    executors["recordTake"] = [gate](Json, std::optional<agents::SessionMemory>) { return heldUntilOpen(gate); };
    return agents::YoxAgentConfig("tandrelTrackManager", "Tracks", "You manage tracks.", {muteTool, recordTool},
                                  executors);
}

// A response.created event with an empty output. The tests use it to start a response under a
// chosen id.
Json responseCreated(const std::string& id)
{
    return Json{{"type", "response.created"},
                {"response", {{"id", id}, {"object", "realtime.response"}, {"status", "in_progress"}, {"output", Json::array()}}}};
}

Json responseDone(const std::string& id, Json output)
{
    return Json{{"type", "response.done"},
                {"response", {{"id", id}, {"object", "realtime.response"}, {"status", "completed"}, {"output", std::move(output)}}}};
}

Json textItem(const std::string& text)
{
    // The item id is built from the text, for example "msg_one" for "one".
    return Json{{"id", "msg_" + text}, {"type", "message"}, {"role", "assistant"},
                {"content", Json::array({Json{{"type", "text"}, {"text", text}}})}};
}

class SubAgentTurnsTest : public SubAgentTestBed {
protected:
    SubAgentTurnsTest() : SubAgentTestBed(kSecret) {}

    std::unique_ptr<SubAgent> makeTrackAgent()
    {
        return SubAgentTestBed::makeTrackAgent(toolsConfig(env.facade, gate), 10000ms);
    }

    std::size_t countOf(const std::string& type) const
    {
        const auto types = peer.eventTypes();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }

    // Counts function_call_output items with this call_id. An empty id counts outputs sent with an
    // empty call_id.
    int outputsFor(const std::string& callId) const
    {
        int count = 0;
        for (const auto& event : peer.events()) {
            if (event.type != "conversation.item.create")
                continue;
            const Json item = Json::parse(event.text)["item"];
            if (item["type"] == "function_call_output" && item["call_id"] == callId)
                ++count;
        }
        return count;
    }

    long dawRuns(const std::string& operation) const
    {
        const auto& operations = env.facade->operations();
        return std::count(operations.begin(), operations.end(), operation);
    }

    // Returns the first text of the only output item. Any other shape gives a marker string, so a
    // comparison fails with a readable value.
    static std::string textOf(const std::vector<OpenAiItem>& output)
    {
        return output.size() == 1 && output[0].content && !output[0].content->empty()
                   ? output[0].content->at(0).text.value_or("")
                   : std::string("<no single text>");
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(SubAgentTurnsTest, TwoCallsUnderOneIdRunOneDawCommandAndGetOneOutput)
{
    // The same call appears twice in one response. It must run the DAW command once and get a
    // single output.
    const FakeFunctionCall mute{"call_7", "muteTracks", R"({"trackNames":["Kick"]})"};
    peer.scriptResponses({ScriptedResponse{.calls = {mute, mute}}, ScriptedResponse{.text = "Muted Kick."}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    EXPECT_EQ(textOf(run(agent->processPrompt("mute the kick"))), "Muted Kick.");
    EXPECT_EQ(dawRuns("muteTracks"), 1);
    EXPECT_EQ(outputsFor("call_7"), 1);
}

// Calls the model sent without a call id: each runs, each gets its output (with the empty call id
// the model gave), and each tool span is completed under the key it was opened with.
TEST_F(SubAgentTurnsTest, CallsWithoutACallIdEachEndTheirToolSpan)
{
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    run(agent->processPrompt("mute the kick"));
    const auto call = [](const std::string& id, const std::string& track) {
        return Json{{"id", id}, {"type", "function_call"}, {"status", "completed"}, {"name", "muteTracks"},
                    {"arguments", R"({"trackNames":[")" + track + R"("]})"}};
    };
    // A response.done the agent did not ask for, holding two muteTracks calls with no call_id
    // field.
    peer.sendEvent(responseDone("resp_no_ids", Json::array({call("item_k", "Kick"), call("item_s", "Snare")})));

    const auto& tracer = hooks.tracer;
    // Reads the span keys from the tracer's start lines for muteTracks, in start order.
    const auto started = [&] {
        std::vector<std::string> keys;
        for (const auto& line : tracer.calls)
            if (line.rfind("subAgentToolStarted TrackAgent muteTracks ", 0) == 0)
                keys.push_back(line.substr(std::string("subAgentToolStarted TrackAgent muteTracks ").size()));
        return keys;
    };
    // Waits until both empty-id outputs are sent and both spans have started and closed again.
    ASSERT_TRUE(waitUntil([&] { return outputsFor("") == 2 && started().size() == 2 && tracer.openSubAgentTools.empty(); }))
        << "outputs " << outputsFor("") << ", open spans " << tracer.openSubAgentTools.size();
    EXPECT_EQ(dawRuns("muteTracks"), 2);
    EXPECT_TRUE(tracer.strayCompletions.empty()) << testing::PrintToString(tracer.strayCompletions);
    const auto keys = started();
    EXPECT_NE(keys[0], keys[1]) << "two calls without ids never share a span";
    for (const auto& key : keys)
        EXPECT_FALSE(key.empty());
}

TEST_F(SubAgentTurnsTest, AReplayedResponseRunsNoSecondDawCommand)
{
    peer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"call_7", "muteTracks", R"({"trackNames":["Kick"]})"}}},
                          ScriptedResponse{.text = "Muted Kick."}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    run(agent->processPrompt("mute the kick"));
    ASSERT_EQ(dawRuns("muteTracks"), 1);

    // Replays call_7 in a new response after the first prompt has finished. The agent must
    // recognise the call id and log it instead of running it.
    peer.sendEvent(responseDone("resp_replayed", Json::array({Json{{"id", "item_r"}, {"type", "function_call"},
                                                                   {"status", "completed"}, {"name", "muteTracks"},
                                                                   {"call_id", "call_7"},
                                                                   {"arguments", R"({"trackNames":["Kick"]})"}}})));
    // The next prompt's answer comes after the replay on the same socket: it has been read by then.
    run(agent->processPrompt("anything else?"));
    EXPECT_EQ(dawRuns("muteTracks"), 1);
    EXPECT_EQ(outputsFor("call_7"), 1);
    EXPECT_TRUE(log.contains("Call call_7 (muteTracks) was run already; not again"));
}

TEST_F(SubAgentTurnsTest, AnAnswerAskedForBeforeThePromptDoesNotCompleteIt)
{
    // response.create is never answered, so the test plays the service by hand with created and
    // done events.
    peer.setBehaviour({.unanswered = {"response.create"}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));

    auto first = agent->processPrompt("first");
    // resp_1 is only sent once the first request has reached the peer, so it answers the first
    // prompt.
    ASSERT_TRUE(waitUntil([&] { return countOf("response.create") == 1; }));
    peer.sendEvent(responseCreated("resp_1"));
    peer.sendEvent(responseDone("resp_1", Json::array({textItem("one")})));
    EXPECT_EQ(textOf(run(std::move(first))), "one");

    // A response asked for in the first turn starts before the second prompt reaches the service
    // and ends while the second prompt waits.
    peer.sendEvent(responseCreated("resp_stale"));
    auto second = agent->processPrompt("second");
    ASSERT_TRUE(waitUntil([&] { return countOf("response.create") == 2; }));
    // resp_stale ends after the second prompt's request was sent. The log shows it is dropped, and
    // only resp_2 completes the second prompt.
    peer.sendEvent(responseDone("resp_stale", Json::array({textItem("stale")})));
    peer.sendEvent(responseCreated("resp_2"));
    peer.sendEvent(responseDone("resp_2", Json::array({textItem("two")})));
    EXPECT_EQ(textOf(run(std::move(second))), "two");
    EXPECT_TRUE(log.contains("TrackAgent dropped answer resp_stale: it was asked for before the current prompt"));
    EXPECT_FALSE(agent->isAnswerDue());
}

TEST_F(SubAgentTurnsTest, AnAgentDestroyedWhileItsToolRunsIsNotReachedByTheLateResult)
{
    peer.scriptResponses({ScriptedResponse{.calls = {FakeFunctionCall{"call_r", "recordTake", "{}"}}}});
    auto agent = makeTrackAgent();
    run(agent->connect(kSecret));
    // The scripted call runs recordTake, which waits at the gate until the test opens it.
    auto prompting = agent->processPrompt("record a take");
    ASSERT_TRUE(waitUntil([&] { return gate->entered; }));

    // Destroying the agent while its tool waits makes the pending prompt throw.
    agent.reset();
    EXPECT_ANY_THROW(run(std::move(prompting)));
    // Once the gate opens the tool's result is late. The log shows it dropped twice, nothing is
    // left uncaught and no output for call_r reaches the peer.
    gate->open = true;
    ASSERT_TRUE(waitUntil([&] { return log.contains("The agent went away; the rest of a response is dropped"); }));
    EXPECT_TRUE(log.contains("The agent went away; a message to send is dropped"));
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 0);
    EXPECT_EQ(outputsFor("call_r"), 0);
}

} // namespace
} // namespace tandrel::test
