// The shared tool executor: one output per call and the rules that follow particular tools.

#include "SystemTestSupport.h"

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "agents/system/LegacyToolExecutor.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/agents/RecordingAgentTracer.h"

#include "core/errors/AppError.h"

namespace tandrel::test {
namespace {

using agents::LegacyToolExecutor;
using agents::ToolResult;
using namespace std::chrono_literals;

// Response requests are counted by exact string match against this text, so any change in its
// formatting would break the counts.
const std::string responseCreate = R"({"type":"response.create"})";

// The call id defaults to "call_1", the id onlyOutput expects. Arguments are optional so that a
// call with no arguments at all can be built.
OpenAiItem functionCall(std::string name, std::optional<std::string> arguments, std::string callId = "call_1")
{
    OpenAiItem item;
    item.id = "item_1";
    item.type = "function_call";
    item.functionCallId = std::move(callId);
    item.name = std::move(name);
    item.arguments = std::move(arguments);
    return item;
}

// The constructor registers four counting tools, each answering "<name> ok". It also subscribes to
// the history-clear notifier and the repository's system messages so the tests can count both.
class LegacyToolExecutorTest : public ::testing::Test {
protected:
    LegacyToolExecutorTest()
    {
        for (const char* name : {"muteTracks", "openSession", "startPlayback", "stopRecording"})
            env.system.toolService().registerTool(name, "tandrelTestManager",
                                                  countingTool(runs, 0ms, okResult(std::string(name) + " ok")));
        // The subscriptions are kept as members so the listeners stay attached for the whole test.
        clearSubscription = notifier.stream().listen([this](const auto&) { ++clears; });
        systemSubscription = repository.systemMessageStream().listen(
            [this](const std::string& text) { systemMessages.push_back(text); });
    }

    // The send function records each text or, when failSends is set, throws instead. The
    // session-update function stays empty unless requested. processEvents runs whatever the
    // streams have queued.
    void handle(OpenAiItem item, bool withSessionUpdate = false)
    {
        auto send = [this](std::string text) -> QCoro::Task<void> {
            if (failSends)
                throw StateError("socket closed");
            sent.push_back(text);
            co_return;
        };
        LegacyToolExecutor::SessionUpdateFunction update;
        if (withSessionUpdate)
            update = [this](bool requestResponse) -> QCoro::Task<void> {
                sessionUpdates.push_back(requestResponse);
                co_return;
            };
        run(executor.handleFunctionCallDone(std::move(item), send, update));
        processEvents();
    }

    // The output of the one function-call output sent.
    Json onlyOutput() const
    {
        Json found;
        int outputs = 0;
        for (const auto& text : sent) {
            const Json event = Json::parse(text);
            if (event.value("type", "") == "conversation.item.create") {
                ++outputs;
                EXPECT_EQ(event.at("item").at("call_id"), "call_1");
                found = Json::parse(event.at("item").at("output").get<std::string>());
            }
        }
        EXPECT_EQ(outputs, 1);
        return found;
    }

    int responseRequests() const { return static_cast<int>(std::count(sent.begin(), sent.end(), responseCreate)); }

    SystemEnvironment env;
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    RecordingAgentTracer tracer;
    agents::ClearConversationHistoryNotifier notifier;
    agents::OrchestratorAgentRepositoryImpl repository;
    // Members are built in declaration order, so env, tracer, notifier and repository all exist
    // before the executor is built on them.
    LegacyToolExecutor executor{env.integration, env.facade, agents::SessionPassImpl::instance(), tracer, notifier,
                                repository};
    Subscription clearSubscription;
    Subscription systemSubscription;
    std::vector<std::string> sent;
    std::vector<bool> sessionUpdates;
    std::vector<std::string> systemMessages;
    int clears = 0;
    bool failSends = false;
    LogCapture log;
};

// responseRequests is the expected number of response.create events, and clears is the expected
// number of history-clear notices. recordingInstruction says whether the recording-stop system
// message should go out.
struct CallCase {
    const char* label;
    std::string name;
    std::optional<std::string> arguments;
    bool success;
    std::string message;
    int responseRequests;
    int clears;
    bool recordingInstruction;
};

// In the table, openSession also clears the history once. startPlayback asks for no response, and
// stopRecording also sends the recording-stop instruction. An empty message means only the "Error
// executing tool: " prefix is checked, as for malformed, array or missing arguments.
TEST_F(LegacyToolExecutorTest, EachCallGetsOneOutputAndTheRequestsItsToolCallsFor)
{
    const std::vector<CallCase> cases{
        {"normal tool", "muteTracks", R"({"trackNames":["Bass"]})", true, "Done", 1, 0, false},
        {"session change", "openSession", R"({"path":"/s.ptx"})", true, "Done", 1, 1, false},
        {"playback start", "startPlayback", "{}", true, "Done", 0, 0, false},
        {"recording stop", "stopRecording", "{}", true, "Done", 1, 0, true},
        {"unknown tool", "explodeStudio", "{}", false, "Tool not found: explodeStudio", 1, 0, false},
        {"arguments not JSON", "muteTracks", "{trackNames:", false, "", 1, 0, false},
        {"arguments an array", "muteTracks", R"(["Bass"])", false, "", 1, 0, false},
        {"no arguments", "muteTracks", std::nullopt, false, "", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture is shared by every case, so its records are reset before each call.
        sent.clear();
        systemMessages.clear();
        clears = 0;
        handle(functionCall(c.name, c.arguments));
        const Json output = onlyOutput();
        EXPECT_EQ(output.at("success"), c.success);
        if (!c.message.empty()) {
            EXPECT_EQ(output.at("message"), c.message);
        } else {
            EXPECT_EQ(output.at("message").get<std::string>().rfind("Error executing tool: ", 0), 0u);
        }
        EXPECT_EQ(responseRequests(), c.responseRequests);
        // Clears arrive through a stream. The test waits for the expected number, drains the queue
        // again, and then checks the number exactly so an extra clear is caught.
        ASSERT_TRUE(waitUntil([&] { return clears >= c.clears; }));
        processEvents();
        EXPECT_EQ(clears, c.clears);
        ASSERT_TRUE(waitUntil([&] { return systemMessages.size() >= (c.recordingInstruction ? 1u : 0u); }));
        EXPECT_EQ(systemMessages.size(), c.recordingInstruction ? 1u : 0u);
        if (c.recordingInstruction) {
            EXPECT_EQ(systemMessages[0], LegacyToolExecutor::recordingStopInstruction);
        }
        // The output comes before any response request.
        EXPECT_NE(sent.front(), responseCreate);
        EXPECT_FALSE(env.system.toolService().isBusy());
    }
}

// A successful hand-over calls the session update with false and asks for no response. A failed
// one skips the update and asks for a response instead.
TEST_F(LegacyToolExecutorTest, HandOverRefreshesTheSessionOrAsksForAnotherResponse)
{
    handle(functionCall("transferAgents", R"({"destination_agent":"yoxAgent"})"), true);
    EXPECT_EQ(onlyOutput().at("did_transfer"), true);
    EXPECT_EQ(sessionUpdates, std::vector<bool>{false});
    EXPECT_EQ(responseRequests(), 0);

    sent.clear();
    sessionUpdates.clear();
    handle(functionCall("transferAgents", R"({"destination_agent":"nobody"})"), true);
    EXPECT_EQ(onlyOutput().at("did_transfer"), false);
    EXPECT_TRUE(sessionUpdates.empty());
    EXPECT_EQ(responseRequests(), 1);
}

// When sending throws, the tool has still run once and the socket error reaches the log. No second
// error output is attempted.
TEST_F(LegacyToolExecutorTest, AFailedSendIsLoggedAndNotAnsweredTwice)
{
    failSends = true;
    handle(functionCall("muteTracks", R"({"trackNames":["Bass"]})"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(*runs, 1);
    EXPECT_TRUE(log.contains("socket closed"));
    EXPECT_FALSE(log.contains("Function call error sent for"));
}

// The slow call is started and not awaited, so it holds the busy flag while the second call is
// handled. That call gets the busy refusal as its only output. Awaiting the slow task afterwards
// still sends its own successful output.
TEST_F(LegacyToolExecutorTest, ASecondToolWhileASlowOneRunsIsAnsweredBusy)
{
    env.system.toolService().registerTool("slowTool", "tandrelTestManager",
                                          countingTool(runs, 100ms, okResult("slow ok")));
    std::vector<std::string> slowSent;
    auto slowSend = [&slowSent](std::string text) -> QCoro::Task<void> {
        slowSent.push_back(text);
        co_return;
    };
    // No session-update function is passed here, so the defaulted parameter is used.
    auto slow = executor.handleFunctionCallDone(functionCall("slowTool", "{}", "call_slow"), slowSend);
    handle(functionCall("muteTracks", "{}"));
    const Json refused = onlyOutput();
    EXPECT_EQ(refused.at("success"), false);
    EXPECT_EQ(refused.at("message"), "Another tool is currently executing. Please wait.");
    run(std::move(slow));
    ASSERT_FALSE(slowSent.empty());
    const Json slowOutput = Json::parse(Json::parse(slowSent.front()).at("item").at("output").get<std::string>());
    EXPECT_EQ(slowOutput.at("success"), true);
    EXPECT_EQ(slowOutput.at("thoughts"), "slow ok");
}

} // namespace
} // namespace tandrel::test
