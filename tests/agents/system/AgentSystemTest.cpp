// The tool registry and the hand-over between the voice agents.

#include "SystemTestSupport.h"

#include "agents/system/AgentUtils.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include "core/errors/AppError.h"

#include <stdexcept>

namespace tandrel::test {
namespace {

using agents::ToolCall;
using agents::ToolResult;
using namespace std::chrono_literals;

// Each test gets a fresh fixture, so no tool registration carries over from one test to the next.
// The run counter is shared so that every copy of a countingTool closure increments the same
// integer. The log capture lets a test check the warnings the service writes.
class ToolServiceTest : public ::testing::Test {
protected:
    agents::ToolService service;
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    LogCapture log;
};

// QCoro tasks start running as soon as they are called. The slow tool therefore counts its run and
// parks on its 50 ms delay inside executeTool. The busy flag is already set when the unawaited
// task comes back.
TEST_F(ToolServiceTest, ASecondToolWhileOneRunsIsRefusedAndAThirdAfterwardsRuns)
{
    service.registerTool("slow", "agentA", countingTool(runs, 50ms, okResult("first done")));
    service.registerTool("quick", "agentB", countingTool(runs, 0ms, okResult("quick done")));

    auto first = service.executeTool(ToolCall{"slow", Json::object()}, std::nullopt);
    EXPECT_TRUE(service.isBusy());
    // The refusal comes back at once, before the slow tool ends. It keeps the requested tool name
    // and never runs the executor; the count of 1 checked below proves that.
    const ToolResult refused = run(service.executeTool(ToolCall{"quick", Json::object()}, std::nullopt));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "Another tool is currently executing. Please wait.");
    EXPECT_EQ(refused.toolName, "quick");
    EXPECT_TRUE(log.contains("Tool execution attempted while another tool is still executing: quick"));

    // An unknown name is "not found" even while busy.
    const ToolResult unknown = run(service.executeTool(ToolCall{"nothing", Json::object()}, std::nullopt));
    EXPECT_EQ(unknown.message, "Tool not found: nothing");

    // Awaiting the held task lets the 50 ms delay run out. When the slow tool finishes, the busy
    // flag clears, and the count shows that only the slow tool has run so far.
    const ToolResult firstResult = run(std::move(first));
    EXPECT_TRUE(firstResult.success);
    EXPECT_FALSE(service.isBusy());
    EXPECT_EQ(*runs, 1);

    // With the flag released, the same tool that was refused now runs normally. It raises the
    // shared count to 2.
    const ToolResult third = run(service.executeTool(ToolCall{"quick", Json::object()}, std::nullopt));
    EXPECT_TRUE(third.success);
    EXPECT_EQ(*runs, 2);
}

// Each case pairs an executor with the exact ToolResult the service should hand back after it
// rewrites the raw answer. The label names the case in SCOPED_TRACE output.
struct OutcomeCase {
    const char* label;
    agents::ToolExecutor executor;
    ToolResult expected;
};

TEST_F(ToolServiceTest, ResultsAreRewrittenByOutcome)
{
    // A failed answer keeps its own message and data. The expected result below differs from it
    // only by the agent name the service stamps on it.
    ToolResult failedAnswer = okResult("no such track", Json{{"why", "gone"}});
    failedAnswer.success = false;

    // A successful answer is rewritten. For example, "Muted 2 tracks" with {"tracks":2} becomes
    // the message "Done" with data {"tracks":2,"thoughts":"Muted 2 tracks"}, tagged with the
    // registering agent.
    ToolResult doneExpected = okResult("Done", Json{{"tracks", 2}, {"thoughts", "Muted 2 tracks"}});
    doneExpected.agentName = "tandrelTrackManager";
    ToolResult failedExpected = failedAnswer;
    failedExpected.agentName = "tandrelTrackManager";
    // A thrown exception becomes a default ToolResult carrying the called tool's name. Its message
    // is "Error executing tool: " followed by the exception's what() text.
    ToolResult thrownExpected;
    thrownExpected.toolName = "tool";
    thrownExpected.message = "Error executing tool: fader stuck";
    thrownExpected.agentName = "tandrelTrackManager";

    const std::vector<OutcomeCase> cases{
        {"success", countingTool(runs, 0ms, okResult("Muted 2 tracks", Json{{"tracks", 2}})), doneExpected},
        {"failure", countingTool(runs, 0ms, failedAnswer), failedExpected},
        {"thrown",
         [](Json, std::optional<agents::SessionMemory>) -> QCoro::Task<ToolResult> {
             throw std::runtime_error("fader stuck");
             co_return ToolResult{};
         },
         thrownExpected},
    };
    // Every case registers under the same name "tool". The cases only pass if a later registration
    // replaces the earlier executor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        service.registerTool("tool", "tandrelTrackManager", c.executor);
        EXPECT_EQ(run(service.executeTool(ToolCall{"tool", Json::object()}, std::nullopt)), c.expected);
        // The busy flag must clear on every outcome, including an executor that throws.
        EXPECT_FALSE(service.isBusy());
    }
}

// The task is destroyed at the end of the inner block without being awaited. The test shows the
// service still clears its busy flag once the 30 ms delay has run out; waitUntil gives it that
// time.
TEST_F(ToolServiceTest, ARunNobodyWaitsForStillLetsGoOfTheBusyFlag)
{
    service.registerTool("slow", "agentA", countingTool(runs, 30ms, okResult("unheard")));
    {
        auto dropped = service.executeTool(ToolCall{"slow", Json::object()}, std::nullopt);
        EXPECT_TRUE(service.isBusy());
    }
    EXPECT_TRUE(waitUntil([&] { return !service.isBusy(); }));
}

// The first half checks that a single agent is returned as it came, together with a log line. The
// second half inspects the two-agent chain that SystemEnvironment builds.
TEST(AgentUtilsTest, OneAgentIsNotChainedAndTheGreetersToolListsExactlyTheMainAgent)
{
    LogCapture log;
    auto only = std::make_shared<agents::AgentConfig>("solo", "Alone", "", std::vector<agents::AgentTool>{});
    // Each returned element is a pair; its second member is the agent config, compared by value
    // with the input.
    const auto single = agents::AgentUtils::setupAgentTransferChain({only});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(*single[0].second, *only);
    EXPECT_TRUE(log.contains("Not enough agents to set up transfer chain"));

    SystemEnvironment env;
    const auto agents = env.system.agents();
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_EQ(agents[0]->name(), "tandrelGreeter");
    EXPECT_EQ(agents[1]->name(), "yoxAgent");
    ASSERT_FALSE(agents[0]->tools().empty());
    // The transfer tool is expected as the greeter's last tool, after its own tools.
    const auto& transfer = agents[0]->tools().back();
    EXPECT_EQ(transfer.name, "transferAgents");
    EXPECT_EQ(transfer.parameters.at("properties").at("destination_agent").at("enum"), Json::array({"yoxAgent"}));
    // Each destination listed in the tool's description sits on a line indented by ten spaces and
    // then "- ". Counting that prefix counts the destinations.
    const std::string prefix = std::string(10, ' ') + "- ";
    std::size_t lines = 0;
    // The search restarts one character past each match so the same occurrence is never counted
    // twice.
    for (std::size_t at = transfer.description.find(prefix); at != std::string::npos;
         at = transfer.description.find(prefix, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_NE(transfer.description.find("- yoxAgent: " + agents[1]->description()), std::string::npos);
    // The downstream agent is kept as a light copy, and the main agent hands over to nobody.
    ASSERT_EQ(agents[0]->downstreamAgents().size(), 1u);
    // The greeter keeps a copy of the main agent without its tools. The main agent is last in the
    // chain, so it has nothing downstream.
    EXPECT_TRUE(agents[0]->downstreamAgents()[0].tools().empty());
    EXPECT_TRUE(agents[1]->downstreamAgents().empty());
    // The main agent must stay a YoxAgentConfig rather than be sliced to a plain AgentConfig. Its
    // tool executors depend on that.
    EXPECT_TRUE(dynamic_cast<const agents::YoxAgentConfig*>(agents[1].get()));
}

// SystemEnvironment already calls initialize. The greeter is therefore active and the tools of
// both agents are registered before the test body runs, with serverCommand owned by yoxAgent.
TEST(AgentSystemTest, InitializeMakesTheGreeterActiveRegistersToolsAndRunsOnce)
{
    LogCapture log;
    SystemEnvironment env;
    EXPECT_EQ(env.integration.getActiveAgent()->name(), "tandrelGreeter");
    for (const char* tool : {"greetUser", "processDAWCommand", "transferAgents", "serverCommand"})
        EXPECT_TRUE(env.system.toolService().hasTool(tool)) << tool;
    EXPECT_EQ(env.system.toolService().agentOf("serverCommand"), "yoxAgent");
    // A second initialize only logs and returns, so the agent count stays at 2 instead of
    // doubling.
    env.system.initialize();
    EXPECT_TRUE(log.contains("Tandrel agent system already initialized, skipping"));
    EXPECT_EQ(env.integration.getAllAgents().size(), 2u);
}

// A successful hand-over switches the active agent to the YoxAgentConfig with its executors. It
// reports did_transfer and fires exactly one phase change, to apiProcessing.
TEST(AgentSystemTest, HandOverToTheMainAgentSwitchesTheActiveAgentOnce)
{
    SystemEnvironment env;
    std::vector<agents::ConversationPhase> phases;
    env.integration.setOnPhaseChanged([&](agents::ConversationPhase phase) { phases.push_back(phase); });

    const ToolResult result = run(env.integration.executeTool(
        "transferAgents", Json{{"destination_agent", "yoxAgent"}, {"rationale_for_transfer", "greeted"}}));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Successfully transferred to yoxAgent");
    EXPECT_EQ(result.data.at("did_transfer"), true);
    const auto active = env.integration.getActiveAgent();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->name(), "yoxAgent");
    const auto* local = dynamic_cast<const agents::YoxAgentConfig*>(active.get());
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->toolExecutors().count("serverCommand"));
    EXPECT_EQ(phases, std::vector<agents::ConversationPhase>{agents::ConversationPhase::apiProcessing});

    // Execution states reach the listener through a stream and may land after the call returns, so
    // the test waits for the pair before comparing.
    ASSERT_TRUE(waitUntil([&] { return env.states.size() >= 2; }));
    EXPECT_EQ(env.states,
              (std::vector<std::string>{"ToolExecutionState.agentTransfer()", "ToolExecutionState.idle()"}));
}

// Each case holds the transfer arguments and the exact failure message the integration should
// return.
struct HandoverFailureCase {
    const char* label;
    Json arguments;
    std::string message;
};

TEST(AgentSystemTest, FailedHandOversLeaveTheGreeterActive)
{
    // Going through the integration, a missing key and arguments that are not an object give the
    // same message. The direct registry call at the end of this file words the same failure
    // differently.
    const std::vector<HandoverFailureCase> cases{
        {"unknown destination", Json{{"destination_agent", "nobody"}}, "Destination agent not found"},
        {"no destination", Json{{"rationale_for_transfer", "x"}},
         "Tool execution failed: destination_agent parameter is required"},
        {"not an object", Json::array({"yoxAgent"}), "Tool execution failed: destination_agent parameter is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new environment, so a hand-over in one case cannot change the active
        // agent seen by the next.
        SystemEnvironment env;
        int phaseCalls = 0;
        env.integration.setOnPhaseChanged([&](agents::ConversationPhase) { ++phaseCalls; });
        const ToolResult result = run(env.integration.executeTool("transferAgents", c.arguments));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(env.integration.getActiveAgent()->name(), "tandrelGreeter");
        EXPECT_EQ(phaseCalls, 0);
        // A failed hand-over still closes its states with idle and never reports a phase change.
        ASSERT_TRUE(waitUntil([&] { return env.states.size() >= 2; }));
        EXPECT_EQ(env.states.back(), "ToolExecutionState.idle()");
    }
}

// The integration records each run in the session memory under the owning agent's name. It also
// frames every call, even an unknown one, with an executingTool state and an idle state.
TEST(AgentSystemTest, ToolRunsAreRecordedInTheMemoryAndFramedByStates)
{
    SystemEnvironment env;
    auto runs = std::make_shared<int>(0);
    env.system.toolService().registerTool("muteTracks", "tandrelTrackManager",
                                          countingTool(runs, 0ms, okResult("Muted", Json{{"n", 1}})));
    const ToolResult result = run(env.integration.executeTool("muteTracks", Json{{"trackNames", {"Bass"}}}));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Done");
    EXPECT_EQ(result.data.at("thoughts"), "Muted");

    // Only the one successful run is in memory at this point; the unknown-tool call is made
    // afterwards.
    const auto recent = env.memory.current().recentInteractions;
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].name, "muteTracks");
    EXPECT_EQ(recent[0].params, (Json{{"trackNames", {"Bass"}}}));
    EXPECT_EQ(recent[0].agentName, "tandrelTrackManager");
    EXPECT_TRUE(recent[0].success);

    const ToolResult missing = run(env.integration.executeTool("noSuchTool", Json::object()));
    EXPECT_EQ(missing.message, "Tool not found: noSuchTool");
    // Two calls give four states, one executingTool/idle pair each, in call order.
    ASSERT_TRUE(waitUntil([&] { return env.states.size() >= 4; }));
    EXPECT_EQ(env.states, (std::vector<std::string>{"ToolExecutionState.executingTool(toolName: muteTracks)",
                                                    "ToolExecutionState.idle()",
                                                    "ToolExecutionState.executingTool(toolName: noSuchTool)",
                                                    "ToolExecutionState.idle()"}));
}

// registerAgentTools wraps each executor of the config. The wrapper passes in the current session
// memory, carrying the id set by updateSessionId, and turns a thrown StateError into a failure
// tagged with the config's name.
TEST(AgentSystemTest, RegisteredAgentToolsGetTheCurrentMemoryAndTurnThrowsIntoFailures)
{
    SystemEnvironment env;
    env.integration.updateSessionId("backend-42");
    std::optional<std::string> seenSession;
    std::map<std::string, agents::ToolExecutor> executors;
    executors["peek"] = [&seenSession](Json, std::optional<agents::SessionMemory> memory) -> QCoro::Task<ToolResult> {
        // The memory argument is optional, so an absent one is recorded as no session id.
        seenSession = memory ? memory->sessionId : std::nullopt;
        co_return okResult("seen");
    };
    executors["explode"] = [](Json, std::optional<agents::SessionMemory>) -> QCoro::Task<ToolResult> {
        // As with the lambda above, the unreachable co_return keeps this a coroutine, so the throw
        // happens inside the task.
        throw StateError("no session open");
        co_return ToolResult{};
    };
    // The fifth constructor argument supplies the name-to-executor map that registerAgentTools
    // reads.
    agents::YoxAgentConfig config("tandrelTestManager", "Test", "", {}, executors);
    env.system.registerAgentTools(config);

    EXPECT_TRUE(run(env.integration.executeTool("peek", Json::object())).success);
    EXPECT_EQ(seenSession, "backend-42");
    const ToolResult exploded = run(env.integration.executeTool("explode", Json::object()));
    EXPECT_FALSE(exploded.success);
    EXPECT_EQ(exploded.message, "Error executing tool: no session open");
    EXPECT_EQ(exploded.agentName, "tandrelTestManager");
}

struct GreetingCase {
    Json arguments;
    std::string greeting;
};

// The style argument picks one of three greetings, and no style gives the plain one. Every
// greeting comes with the same thoughts text.
TEST(AgentSystemTest, StandardToolsAnswerThroughTheRegistry)
{
    SystemEnvironment env;
    const std::vector<GreetingCase> cases{
        {Json{{"style", "formal"}}, "Welcome to Tandrel. I am your audio production assistant."},
        {Json{{"style", "enthusiastic"}},
         "Hey there! Welcome to Tandrel! I'm super excited to help you with your audio production!"},
        {Json::object(), "Hi! Welcome to Tandrel. I'm here to help with your audio production tasks."},
    };
    for (const auto& c : cases) {
        const ToolResult result =
            run(env.system.toolService().executeTool(ToolCall{"greetUser", c.arguments}, std::nullopt));
        EXPECT_EQ(result.data.at("greeting"), c.greeting);
        EXPECT_EQ(result.data.at("thoughts"), "Greeting displayed to user");
    }

    // The registry's own transfer tool appends the hand-over to the memory it was given.
    const ToolResult moved = run(env.system.toolService().executeTool(
        ToolCall{"transferAgents", Json{{"destination_agent", "yoxAgent"}}}, agents::SessionMemory{}));
    EXPECT_TRUE(moved.success);
    EXPECT_EQ(moved.data.at("thoughts"),
              "You are now the yoxAgent. Dont introduce yourself. Instead say only \"How can I assist you today\"");
    EXPECT_EQ(env.integration.getActiveAgent()->name(), "yoxAgent");
    const auto& history = env.system.agentStateService().sessionMemory().commandHistory;
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].name, "agent_transfer");
    EXPECT_EQ(history[0].params.at("previous_agent"), "tandrelGreeter");

    // Going straight to the registry, a missing destination is worded "Error executing
    // transferAgents tool:". Through the integration the same failure reads "Tool execution
    // failed:".
    const ToolResult missing =
        run(env.system.toolService().executeTool(ToolCall{"transferAgents", Json::object()}, std::nullopt));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.message, "Error executing transferAgents tool: destination_agent parameter is required");
}

} // namespace
} // namespace tandrel::test
