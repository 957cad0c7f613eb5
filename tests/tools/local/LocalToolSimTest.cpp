// The local tool executor on the DAW simulator: readiness, the tool's effect on the session,
// and what the session pass and the tracer see.

#include "LocalToolTestSupport.h"

#include "FacadeSimTest.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace tandrel::test {
namespace {

using agents::ToolResult;
using tools::LocalToolFunction;
using tools::wrapLocalToolCall;

// Every test starts on a session "Local Song" with the unmuted tracks Bass and Keys.
class LocalToolSimTest : public FacadeSimTest {
protected:
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Local Song");
        load({{"tracks", {{{"name", "Bass"}}, {{"name", "Keys"}}}}});
    }

    // The aliasing constructor with an empty owner points at the fixture's facade without owning
    // it, so dropping the pointer never deletes it; the fixture must outlive every call made with
    // it.
    std::shared_ptr<DAWFacade> borrowed() { return std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade); }

    ToolResult call(const LocalToolFunction& tool, Json arguments)
    {
        // Wraps the tool as the executor does, calls it with the given arguments and no session
        // memory, and runs it to completion.
        return run(wrapLocalToolCall(tool, borrowed())(std::move(arguments), std::nullopt));
    }

    bool muted(const std::string& name)
    {
        // Reads the tracks from the session itself; a missing track records a failure and reads as
        // unmuted.
        const auto tracks = run(facade.getTracks({}));
        for (const auto& track : tracks.result().value())
            if (track.name == name)
                return track.isMuted;
        ADD_FAILURE() << "no track " << name;
        return false;
    }

    std::vector<std::string> trackNames()
    {
        std::vector<std::string> names;
        // Held by name: a range-for over a member of a temporary would read a destroyed result.
        const auto tracks = run(facade.getTracks({}));
        for (const auto& track : tracks.result().value())
            names.push_back(track.name);
        return names;
    }

    // The tests read the session pass and the tracer's calls from env, and logged lines from log.
    LocalToolEnvironment env;
    LogCapture log;
};

TEST_F(LocalToolSimTest, HostNotReadyKeepsTheToolFromRunning)
{
    // Readiness is restored right after the call because the simulator refuses the queries that
    // muted() makes while the host is not ready.
    sim().setHostReady(false);
    bool entered = false;
    const auto result = call(muteTool(&entered), Json{{"trackNames", {"Bass"}}});
    sim().setHostReady(true);

    EXPECT_FALSE(entered);
    EXPECT_FALSE(result.success);
    // The result is the readiness check's, not the tool's, and the tool body never ran.
    EXPECT_EQ(result.toolName, "isHostReady");
    EXPECT_EQ(result.message, "Host is not ready");
    EXPECT_EQ(result.data, (Json{{"isReady", false}, {"result", false}}));
    EXPECT_FALSE(muted("Bass"));
    const Json& info = env.pass().at("toolInfo");
    EXPECT_EQ(info.at("tool_name"), "isHostReady");
    EXPECT_EQ(info.at("success"), false);
    // The snapshot is still taken (the simulator refuses its queries too, so it is the default).
    EXPECT_TRUE(env.pass().at("sessionState").contains("tracks"));
}

TEST_F(LocalToolSimTest, AReadyHostRunsTheToolAndRecordsIt)
{
    const Json arguments{{"trackNames", {"Bass"}}, {"rationale", "too loud"}};
    const auto result = call(muteTool(), arguments);

    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.toolName, "muteTracks");
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(muted("Bass"));
    EXPECT_FALSE(muted("Keys"));

    const Json& info = env.pass().at("toolInfo");
    // The tool record holds exactly these keys, in this order.
    EXPECT_EQ(keysOf(info), (std::vector<std::string>{"tool_name", "tool_params", "tool_result", "success", "message"}));
    EXPECT_EQ(info.at("tool_name"), "muteTracks");
    EXPECT_EQ(info.at("tool_params"), arguments);
    EXPECT_EQ(info.at("success"), true);
    // The snapshot is taken after the tool, so it shows the change.
    const Json& state = env.pass().at("sessionState");
    EXPECT_EQ(state.at("name"), "Local Song");
    // The readiness check and the mute each appear as one started and completed command, the check
    // first.
    EXPECT_EQ(env.tracer.calls,
              (std::vector<std::string>{"commandStarted IsHostReadyCommand", "commandCompleted ok",
                                        "commandStarted MuteTracksCommand", "commandCompleted ok"}));
    ASSERT_EQ(env.tracer.completions.size(), 2u);
    // The first completion is the readiness answer.
    EXPECT_EQ(env.tracer.completions[0].dump(), R"({"result":{"value":true},"isSuccess":true,"error":null})");
}

TEST_F(LocalToolSimTest, ModelArgumentsCannotChooseAnotherCommand)
{
    // "action": "remove" would delete the track; "updateType" would unmute it.
    const auto result = call(muteTool(), Json{{"trackNames", {"Bass"}},
                                              {"operationType", "session"},
                                              {"action", "remove"},
                                              {"updateType", {{"trackUpdateAction", "mute"}, {"value", false}}}});
    // The extra arguments change nothing: both tracks remain and Bass is muted.
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Bass", "Keys"}));
    EXPECT_TRUE(muted("Bass"));
}

TEST_F(LocalToolSimTest, AnArgumentTheToolAlsoSetsArrivesWithTheModelsValue)
{
    // The tool's own arguments name Keys; the model's trackNames must win, so only Bass ends
    // muted.
    const LocalToolFunction tool{"muteTracks", [](Json arguments, std::optional<agents::SessionMemory>,
                                                  std::shared_ptr<DAWFacade> facade) {
                                     return tools::runStandardTool(
                                         "muteTracks",
                                         Json{{"operationType", "track"},
                                              {"action", "update"},
                                              {"trackNames", {"Keys"}},
                                              {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                                         std::move(arguments), std::move(facade));
                                 }};
    EXPECT_TRUE(call(tool, Json{{"trackNames", {"Bass"}}}).success);
    EXPECT_TRUE(muted("Bass"));
    EXPECT_FALSE(muted("Keys"));
}

TEST_F(LocalToolSimTest, NoFactoryRowGivesInvalidCommandDataAndNoCommandSpan)
{
    // No command exists for action "fly", so the call fails before any command starts and only the
    // readiness check reaches the tracer.
    const LocalToolFunction tool{"nothing", [](Json arguments, std::optional<agents::SessionMemory>,
                                               std::shared_ptr<DAWFacade> facade) {
                                     return tools::runStandardTool("nothing",
                                                                   Json{{"operationType", "track"}, {"action", "fly"}},
                                                                   std::move(arguments), std::move(facade));
                                 }};
    const auto result = call(tool, Json::object());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Invalid command data");
    EXPECT_EQ(result.data, Json::object());
    EXPECT_EQ(env.tracer.calls,
              (std::vector<std::string>{"commandStarted IsHostReadyCommand", "commandCompleted ok"}));
    // The failure to build the command is logged, not returned in the result.
    EXPECT_TRUE(log.contains("Failed to create command from data: "));
}

TEST_F(LocalToolSimTest, TwoToolsInATurnLeaveTwoEntriesEach)
{
    EXPECT_TRUE(call(muteTool(), Json{{"trackNames", {"Bass"}}}).success);
    EXPECT_TRUE(call(muteTool(), Json{{"trackNames", {"Keys"}}}).success);
    const Json& info = env.pass().at("toolInfo");
    const Json& states = env.pass().at("sessionState");
    // A second tool in the same pass turns toolInfo and sessionState into arrays with one entry
    // per call, the second holding Keys.
    ASSERT_TRUE(info.is_array());
    ASSERT_EQ(info.size(), 2u);
    ASSERT_TRUE(states.is_array());
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(info[1].at("tool_params"), (Json{{"trackNames", {"Keys"}}}));
}

} // namespace
} // namespace tandrel::test
