// The transport agent's tools on the DAW simulator.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"
#include "support/LogCapture.h"

#include <cctype>

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using dawsim::SimAnswer;
using ptsl::CommandId;

// "startPlayback" -> "StartPlaybackCommand".
std::string commandClassOf(const char* tool)
{
    // For example, "startPlayback" becomes "StartPlaybackCommand". The cast to unsigned char keeps
    // std::toupper defined for negative char values.
    std::string name(tool);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name + "Command";
}

// No SetUp override here, so these tests start from whatever session the base fixture sets up.
class TransportToolsetTest : public ToolsetSimTest {
protected:
    TransportToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::TransportAgentConfigModule::create(nullptr, facade); })
    {
    }
};

TEST_F(TransportToolsetTest, CountOffIsSetWithinTheSchemasBounds)
{
    const struct {
        Json arguments;
        bool success;
        std::string message;
        bool sent;
    } rows[] = {
        {Json{{"countoffBars", 2}}, true, "Count off set to 2 bars", true},
        {Json{{"countoffBars", 0}}, true, "Count off set to 0 bars", true},
        {Json{{"countoffBars", 150}}, false, "Count off bars must be between 0 and 4, got 150", false},
        {Json{{"countoffBars", -1}}, false, "Count off bars must be between 0 and 4, got -1", false},
        {Json::object(), false, "Count off bars must be provided", false},
        {Json{{"countoffBars", nullptr}}, false, "Count off bars must be provided", false},
    };
    for (const auto& row : rows) {
        // The value is taken before each call so that a refused row can show it was left
        // unchanged.
        const auto before = state().at("session").at("count_off_bars");
        const auto result = call("setCountOff", row.arguments);
        EXPECT_EQ(result.success, row.success) << row.arguments.dump() << " " << result.message;
        EXPECT_EQ(result.message, row.message) << row.arguments.dump();
        // A valid count sends exactly one request. An out-of-range, absent or null count is
        // refused before any request goes out.
        EXPECT_EQ(requestCountOfLastCall(), row.sent ? 1u : 0u) << row.arguments.dump();
        const auto after = state().at("session").at("count_off_bars");
        // A refused call must leave count_off_bars as it was, and an accepted one must store the
        // given number.
        if (row.sent)
            EXPECT_EQ(after, row.arguments.at("countoffBars"));
        else
            EXPECT_EQ(after, before);
    }
    // A numeric string is refused with no request, even though it holds a valid count; the message
    // is not checked.
    const auto text = call("setCountOff", Json{{"countoffBars", "2"}});
    EXPECT_FALSE(text.success);
    EXPECT_EQ(requestCountOfLastCall(), 0u);
}

TEST_F(TransportToolsetTest, CountOffFailsWhenProToolsRefuses)
{
    // The refusal text from the script answer must show up in the tool's message.
    sim().injectScript("SetCountoffBars", {ScriptAnswer{1, "", "count off refused\n", 0}});
    const auto result = call("setCountOff", Json{{"countoffBars", 3}});
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("count off refused"), std::string::npos) << result.message;
    // The command still appears in the list of commands run, even though its script failed.
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"SetCountoffBarsCommand"}));
}

TEST_F(TransportToolsetTest, PlaybackStartsOnceAndReportsTheState)
{
    const auto started = call("startPlayback", Json{{"rationale", "listen"}});
    EXPECT_TRUE(started.success) << started.message;
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"StartPlaybackCommand"}));

    const auto stateResult = call("getTransportState", Json::object());
    EXPECT_TRUE(stateResult.success) << stateResult.message;
    EXPECT_EQ(stateResult.data.at("value"), "playing");

    // A second start while already playing fails its precondition, and the message names the
    // command class, not the tool.
    const auto again = call("startPlayback", Json::object());
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.message, "Command \"StartPlaybackCommand\" preconditions not met");

    const auto stopped = call("stopPlayback", Json::object());
    EXPECT_TRUE(stopped.success) << stopped.message;
    const auto stopAgain = call("stopPlayback", Json::object());
    // Stop behaves the same way: once stopped, a second stop fails its precondition.
    EXPECT_EQ(stopAgain.message, "Command \"StopPlaybackCommand\" preconditions not met");
}

// Rows on one session, in order: the state is read after each change.
TEST_F(TransportToolsetTest, TransportStateIsTheStatesName)
{
    // Loads one record-enabled track, Vox, before the recording rows run.
    load({{"tracks", {{{"name", "Vox"}, {"record_enabled", true}}}}});
    // Checks that the last call sent exactly one request, a GetTransportState, and nothing else.
    const auto oneQuery = [this] {
        EXPECT_EQ(requestsOfLastCall(), std::vector<int>{id(CommandId::GetTransportState)});
    };
    // Builds a query row whose data must carry the given state name.
    const auto state = [&](const char* label, const char* name) {
        return ToolRow{.label = label,
                       .tool = "getTransportState",
                       .arguments = {{"rationale", "where are we"}},
                       .data = Json{{"value", name}},
                       .commands = std::vector<std::string>{"GetTransportStateCommand"},
                       .after = oneQuery};
    };
    // Builds a row that calls the tool and expects only its command class to run, for example
    // stopRecording and StopRecordingCommand.
    const auto action = [](const char* tool) {
        return ToolRow{.label = tool, .tool = tool, .commands = std::vector<std::string>{commandClassOf(tool)}};
    };
    // Created before the rows so that it captures the warning logged in the last row.
    LogCapture log;
    runRows({
        state("at rest", "stopped"),
        action("startPlayback"),
        state("playing", "playing"),
        action("stopPlayback"),
        state("stopped again", "stopped"),
        action("startRecording"),
        state("recording", "recording"),
        action("stopRecording"),
        {.label = "the query refused",
         .tool = "getTransportState",
         .before =
             [] {
                 // The injected error text is passed through into the tool's message unchanged, as
                 // the expected message shows.
                 sim().inject(id(CommandId::GetTransportState),
                              {SimAnswer{.status = 4, .error = R"({"command_error_type":"PT_UnknownError"})"}});
             },
         .success = false,
         .message = "Failed to get transport state: GetTransportState failed with error: "
                    "{\"command_error_type\":\"PT_UnknownError\"}",
         .commands = std::vector<std::string>{"GetTransportStateCommand"},
         .after = oneQuery},
        {.label = "a state text of a newer Pro Tools reads as stopped",
         .tool = "getTransportState",
         .before =
             [] {
                 // A state text the code does not know is reported as stopped, with a warning in
                 // the log rather than a failure.
                 sim().inject(id(CommandId::GetTransportState),
                              {SimAnswer{.body = R"({"current_setting":"TS_TransportWarping"})"}});
             },
         .data = Json{{"value", "stopped"}},
         .commands = std::vector<std::string>{"GetTransportStateCommand"},
         .after =
             [&] {
                 oneQuery();
                 EXPECT_TRUE(log.contains("Unknown PTSL transport state: TS_TransportWarping, defaulting to stopped"))
                     << log.text();
             }},
    });
}

TEST_F(TransportToolsetTest, ConfigurationOffersSevenToolsAndSixExecutors)
{
    EXPECT_EQ(config->name(), "tandrelTransportManager");
    // There are seven tools but six executors, so one tool has no executor.
    EXPECT_EQ(config->tools().size(), 7u);
    EXPECT_EQ(config->toolExecutors().size(), 6u);
    EXPECT_EQ(characterCount(config->instructions()), 399u);
}

TEST(TransportToolsetConfigTest, MatchesTheGoldenFile)
{
    expectConfigMatchesGolden([](auto facade) { return tools::TransportAgentConfigModule::create(nullptr, facade); },
                              "tests/tools/transport/golden/TransportAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
