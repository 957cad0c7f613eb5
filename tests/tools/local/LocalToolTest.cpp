// The local tool executor's failure roads and the tool-function shape, on a recording facade.

#include "LocalToolTestSupport.h"

#include "daw/fakes/RecordingDAWFacade.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace tandrel::test {
namespace {

using agents::ToolResult;
using tools::LocalToolFunction;
using tools::wrapLocalToolCall;

// Builds a setTrackVolume tool whose body hands a fixed track-volume update (value -3.0) and the
// model's arguments to runStandardTool; the failure table below gives it a number where a name is
// expected.
LocalToolFunction volumeTool()
{
    return {"setTrackVolume", [](Json arguments, std::optional<agents::SessionMemory>, std::shared_ptr<DAWFacade> facade) {
                return tools::runStandardTool(
                    "setTrackVolume",
                    Json{{"operationType", "track"},
                         {"action", "update"},
                         {"updateType", {{"trackUpdateAction", "volume"}, {"value", -3.0}}}},
                    std::move(arguments), std::move(facade));
            }};
}

// Each test gets a fresh environment, recording facade and log capture; env is declared first, so
// it is built before the facade and torn down last, after the log capture has stopped.
class LocalToolTest : public ::testing::Test {
protected:
    // Wraps the tool for the fixture's facade, calls the wrapper with no session memory and runs
    // the returned task to completion, so every check sees a finished ToolResult.
    ToolResult call(const LocalToolFunction& tool, Json arguments)
    {
        return run(wrapLocalToolCall(tool, facade)(std::move(arguments), std::nullopt));
    }

    LocalToolEnvironment env;
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
    LogCapture log;
};

// A command that throws inside the tool keeps the plain tool name, unlike failures that escape the
// tool itself in the next test, which get the prefixed name.
TEST_F(LocalToolTest, ACommandThatThrowsIsAFailedResultWithItsStackTrace)
{
    facade->script("muteTracks", FakeAnswer::exception("fader stuck"));
    const auto result = call(muteTool(), Json{{"trackNames", {"Bass"}}});

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.toolName, "muteTracks");
    EXPECT_EQ(result.message, "fader stuck");
    EXPECT_EQ(env.tracer.calls.back(), "commandCompleted failed");
    const Json& record = env.tracer.completions.back();
    // keysOf keeps the record's order, so this pins both which keys are present and their order.
    EXPECT_EQ(keysOf(record), (std::vector<std::string>{"result", "isSuccess", "error", "stackTrace"}));
    EXPECT_EQ(record.at("error"), "fader stuck");
    EXPECT_FALSE(record.at("stackTrace").get<std::string>().empty());
    EXPECT_TRUE(log.contains("Error during command MuteTracksCommand execution"));
    EXPECT_EQ(env.pass().at("toolInfo").at("success"), false);
}

// One row of the table below; an empty message means only the "Error: " prefix is checked.
struct FailureCase {
    const char* name;
    LocalToolFunction tool;
    Json arguments;
    std::string message;
};

TEST_F(LocalToolTest, WhatEscapesTheToolBecomesAnErrorResult)
{
    const std::vector<FailureCase> cases{
        {"tool throws",
         {"broken",
          [](Json, std::optional<agents::SessionMemory>, std::shared_ptr<DAWFacade>) -> QCoro::Task<ToolResult> {
              // The co_return is never reached; it only makes the lambda a coroutine, so the
              // exception comes out of the running task rather than out of the call that creates
              // it.
              throw StateError("boom");
              co_return ToolResult{};
          }},
         Json::object(),
         "Error: boom"},
        {"arguments not a map", muteTool(), Json::array({1}), ""},
        {"mistyped key the factory needs", volumeTool(), Json{{"name", 5}, {"type", "audio"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per row so the toolInfo and sessionState read below were written by this row
        // alone.
        agents::SessionPassImpl::resetInstance();
        const auto result = call(c.tool, c.arguments);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.toolName, "LocalCommandTool." + c.tool.name);
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message);
        }
        // rfind with position 0 is a starts-with test: it returns 0 only when the message begins
        // with the prefix.
        EXPECT_EQ(result.message.rfind("Error: ", 0), 0u) << result.message;
        EXPECT_EQ(result.data, Json::object());
        const Json& info = env.pass().at("toolInfo");
        EXPECT_EQ(keysOf(info), (std::vector<std::string>{"success", "message"}));
        EXPECT_EQ(info.at("message"), result.message);
        EXPECT_TRUE(env.pass().contains("sessionState"));
    }
    EXPECT_EQ(log.countLinesStartingWith("Error executing local command"), 3);
}

// A session pass whose entries cannot be written.
class RefusingSessionPass : public agents::SessionPassImpl {
public:
    // Every write throws, so any attempt to record a tool in the pass fails after the command has
    // already run.
    void addToSessionPass(const std::string&, Json) override { throw StateError("pass full"); }
};

// Each row breaks one step that runs after the command; the tool's successful result must still
// come back and the failure only shows up in the log.
TEST_F(LocalToolTest, BookkeepingFailuresAfterTheToolLeaveItsResultStanding)
{
    // Declared before the cases because the second row's lambda captures it by reference and is
    // called inside the loop.
    RefusingSessionPass refusing;
    struct Case {
        const char* name;
        tools::LocalCommandTool::Services services;
    };
    const std::vector<Case> cases{
        {"snapshot throws",
         {.tracer = [this] { return &env.tracer; },
          .snapshot = [](std::shared_ptr<DAWFacade>) -> QCoro::Task<agents::SessionState> {
              throw StateError("snapshot failed");
              co_return agents::SessionState{};
          }}},
        {"session pass throws", {.sessionPass = [&refusing]() -> agents::SessionPassImpl& { return refusing; }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the services for this row; env's destructor calls resetServices, so the change
        // does not reach later tests.
        tools::LocalCommandTool::setServices(c.services);
        // Clears the facade's record so operations() indexes only this row's calls, where
        // muteTracks must be the second.
        facade->clearCalls();
        const auto result = call(muteTool(), Json{{"trackNames", {"Bass"}}});
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(result.toolName, "muteTracks");
        EXPECT_EQ(facade->operations().at(1), "muteTracks");
    }
    EXPECT_TRUE(log.contains("Failed to record the session state after a local tool"));
    EXPECT_TRUE(log.contains("Failed to record a local tool in the session pass"));
}

// isReady and success follow the value the host answered with: only an answered true counts, while
// an answer without a value or a failed request both give isReady false and a null result.
TEST_F(LocalToolTest, ReadinessFollowsTheAnswerNotTheSuccessFlag)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        Json data;
    };
    const std::vector<Case> cases{
        {"ready", FakeAnswer::withValue(true), Json{{"isReady", true}, {"result", true}}},
        {"not ready", FakeAnswer::withValue(false), Json{{"isReady", false}, {"result", false}}},
        {"no value", FakeAnswer::successWithoutValue(), Json{{"isReady", false}, {"result", nullptr}}},
        {"request failed", FakeAnswer::failure("no connection"), Json{{"isReady", false}, {"result", nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facade->script("isHostReady", c.answer);
        // Called directly, not through wrapLocalToolCall, so the tool name carries no prefix.
        const auto result = run(tools::LocalCommandTool::isHostReady(facade));
        EXPECT_EQ(result.toolName, "isHostReady");
        EXPECT_EQ(result.data, c.data);
        EXPECT_EQ(result.success, c.data.at("isReady").get<bool>());
        EXPECT_EQ(result.message, result.success ? "Host is ready" : "Host is not ready");
    }
}

TEST_F(LocalToolTest, ManyModelArgumentsJoinTheToolsKeysInOrder)
{
    // An argument the tool also sets replaces it in its place; command-choosing ones are dropped.
    const int count = 50'000;
    Json arguments = Json::object();
    // Json's object type is an ordered_map whose Container is its underlying vector; appending
    // there skips the per-insert key search, so 50,000 entries are quick to build and stay in
    // insertion order.
    auto& entries = static_cast<Json::object_t::Container&>(arguments.get_ref<Json::object_t&>());
    for (int i = 0; i < count; ++i)
        entries.emplace_back("a" + std::to_string(i), i);
    entries.emplace_back("trackNames", Json::array({"Bass"}));
    // A command-choosing key from the model: the merge drops it and keeps the operation's
    // "update".
    entries.emplace_back("action", "remove");
    const Json operation{{"operationType", "track"}, {"action", "update"}, {"trackNames", Json::array({"Keys"})}};

    const Json merged = tools::mergeArguments(operation, arguments);
    // 3 operation keys plus 50,000 "a" keys; the model's trackNames lands on the existing key and
    // its action is dropped, so 3 + 50,000 = 50,003.
    ASSERT_EQ(merged.size(), static_cast<std::size_t>(count) + 3);
    auto it = merged.begin();
    EXPECT_EQ(it.key(), "operationType");
    EXPECT_EQ((++it).key(), "action");
    EXPECT_EQ(*it, "update");
    EXPECT_EQ((++it).key(), "trackNames");
    EXPECT_EQ(*it, Json::array({"Bass"}));
    for (int i = 0; i < count; ++i) {
        ++it;
        ASSERT_EQ(it.key(), "a" + std::to_string(i));
        ASSERT_EQ(*it, i);
    }
}

// standardResult rewrites a "System Error: " failure to "Error: " and wraps a success value under
// "result" with an empty message; wordedResult uses the given success text, or the failure prefix
// followed by the untouched error.
TEST_F(LocalToolTest, TheTwoResultMappings)
{
    const auto failed = CommandResult<Json>::failure("System Error: track missing");
    const auto succeeded = CommandResult<Json>::success(Json::array({1, 2}));

    const auto standardFailure = tools::standardResult("soloTracks", failed);
    EXPECT_EQ(standardFailure.message, "Error: track missing");
    EXPECT_FALSE(standardFailure.success);
    const auto standardSuccess = tools::standardResult("soloTracks", succeeded);
    EXPECT_EQ(standardSuccess.message, "");
    EXPECT_EQ(standardSuccess.data, (Json{{"result", {1, 2}}}));

    EXPECT_EQ(tools::wordedResult("soloTracks", succeeded, "Soloed", "Could not solo: ").message, "Soloed");
    EXPECT_EQ(tools::wordedResult("soloTracks", failed, "Soloed", "Could not solo: ").message,
              "Could not solo: System Error: track missing");
}

} // namespace
} // namespace tandrel::test
