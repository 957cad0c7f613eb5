// The navigation agent's tools on the DAW simulator: the selection, the loop, the play position
// and markers.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"
#include "support/LogCapture.h"

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using dawsim::SimAnswer;
using ptsl::CommandId;

// Every call goes through the navigation agent's config, built by NavigationAgentModule::create on
// the simulator's facade.
class NavigationToolsetTest : public ToolsetSimTest {
protected:
    NavigationToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::NavigationAgentModule::create(nullptr, facade); })
    {
    }

    // The open session's selection as the simulator holds it after the last call.
    Json selection() { return openSession().at("selection"); }
};

Json location(const char* position, const char* type)
{
    return Json{{"position", position}, {"type", type}};
}

// With 48,000 samples per second, 0:05.000 lands at 5 × 48,000 = 240,000 and 0:10.500 at 10 ×
// 48,000 + 24,000 = 504,000; the loop runs as three commands in this order.
TEST_F(NavigationToolsetTest, LoopSetsPlaybackModeStartAndEnd)
{
    const auto result = call("setLoop", Json{{"startLocation", location("0:05.000", "minutesSeconds")},
                                             {"endLocation", location("0:10.500", "minutesSeconds")}});
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Loop selection set and playback loop enabled successfully");
    EXPECT_EQ(result.data.at("startLocation"), "0:05.000");
    EXPECT_EQ(result.data.at("endLocation"), "0:10.500");
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"EnableLoopPlaybackCommand", "SetTimelineStartLocationCommand",
                                                       "SetTimelineEndLocationCommand"}));
    EXPECT_NE(state().at("session").at("playback_modes").dump().find("Loop"), std::string::npos)
        << state().at("session").at("playback_modes").dump();
    EXPECT_EQ(selection().at("in"), 5 * 48000);
    EXPECT_EQ(selection().at("out"), 10 * 48000 + 24000);
}

TEST_F(NavigationToolsetTest, LoopStopsAtTheFailedEndAndNamesIt)
{
    // Kept to show that the refused end leaves the selection's out point where it was.
    const auto before = selection();
    // The start's selection change goes through; the end's is refused.
    sim().inject(id(CommandId::SetTimelineSelection),
                 {SimAnswer{}, SimAnswer{.status = 4, .error = R"({"command_error_type":"PT_UnknownError"})"}});
    const auto result = call("setLoop", Json{{"startLocation", location("2|1|000", "barsBeats")},
                                             {"endLocation", location("4|1|000", "barsBeats")}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.rfind("Failed to set loop end: ", 0), 0u) << result.message;
    EXPECT_EQ(result.data, (Json{{"failedStep", "set loop end"}}));
    // Three commands ran: enabling the loop, the start, whose selection change went through, and
    // the end, whose second SetTimelineSelection answer was refused.
    EXPECT_EQ(commandsRun().size(), 3u);
    EXPECT_EQ(selection().at("out"), before.at("out"));
}

// A timeCode start is rejected before anything reaches the DAW: the executor reports the error and
// the last call sent zero requests.
TEST_F(NavigationToolsetTest, LoopWithAKindThatHasNoLocationFailsThroughTheExecutor)
{
    const auto result = call("setLoop", Json{{"startLocation", location("00:00:01:00", "timeCode")},
                                             {"endLocation", location("2|1|000", "barsBeats")}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Error: TimeCode not implemented");
    EXPECT_EQ(requestCountOfLastCall(), 0u);
}

// Start and end get the same point, so in equals out; the data splits 5|1|000 into bar 5, beat 1,
// tick 0.
TEST_F(NavigationToolsetTest, GoToLocationSetsStartAndEnd)
{
    const auto result = call("goToLocation", Json{{"location", location("5|1|000", "barsBeats")}});
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Successfully navigated to location 5|1|000 (barsBeats)");
    EXPECT_EQ(result.data, (Json{{"location", {{"type", "barsBeats"}, {"bar", 5}, {"beat", 1}, {"tick", 0}}}}));
    EXPECT_EQ(selection().at("in_bars"), selection().at("out_bars"));
    EXPECT_EQ(selection().at("in"), selection().at("out"));

    // goToLocation refuses timeCode with its own wording, unlike setLoop's executor error above.
    const auto timeCode = call("goToLocation", Json{{"location", location("00:00:01:00", "timeCode")}});
    EXPECT_EQ(timeCode.message, "Error navigating to location: Unsupported timeline location type: timeCode");
}

// Success follows the command's own outcome: once the next-region script answer carries "no next
// region", the tool fails and passes that text on.
TEST_F(NavigationToolsetTest, NavigationSucceedsOnlyWhenTheCommandDid)
{
    const auto start = call("navigateToSessionStart", Json::object());
    EXPECT_TRUE(start.success) << start.message;
    EXPECT_EQ(start.message, "Navigated to session start");

    sim().injectScript("NavigateToNextRegion", {ScriptAnswer{1, "", "no next region\n", 0}});
    const auto next = call("navigateToNextRegion", Json::object());
    EXPECT_FALSE(next.success);
    EXPECT_NE(next.message.find("no next region"), std::string::npos) << next.message;
}

// The start is set to bar 3 first; the marker then gets a null endLocation in its data and the
// stored marker has no end key, whatever end was asked for.
TEST_F(NavigationToolsetTest, MarkerAtTheSelectionStartHasNoEnd)
{
    call("setTimelineStartLocation", Json{{"location", location("3|1|000", "barsBeats")}});
    const auto result = call("createMarker", Json{{"name", "Verse"}, {"endLocation", location("5|1|000", "barsBeats")}});
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.data.at("endLocation"), nullptr);
    const Json markers = openSession().at("markers");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers.at(0).at("name"), "Verse");
    EXPECT_FALSE(markers.at(0).contains("end"));
}

// Nests the value twice, as the roll tools expect: a "duration" object holding "duration" and
// "type".
Json duration(const char* length, const char* type)
{
    return Json{{"duration", {{"duration", length}, {"type", type}}}};
}

// Rows on one session, in order: a selection from bar 5 to bar 7, then its pre- and post-roll.
TEST_F(NavigationToolsetTest, PreAndPostRollDurations)
{
    const auto at = [this](const char* key) { return selection().at(key); };
    // The selection is read, changed and written back whole.
    const auto readThenWritten = [this] {
        EXPECT_EQ(requestsOfLastCall(),
                  (std::vector<int>{id(CommandId::GetTimelineSelection), id(CommandId::SetTimelineSelection)}));
    };
    // keep snapshots the selection before a failing row, and unchanged compares against that
    // snapshot afterwards.
    Json kept;
    const auto keep = [&] { kept = selection(); };
    const auto unchanged = [&] { EXPECT_EQ(selection(), kept); };
    LogCapture log;
    // Rows run in order on one session, each building on the selection the earlier ones set; the
    // last three have bad arguments that fail before any DAW call and carry the prefixed executor
    // tool name.
    runRows({
        {.label = "selection end",
         .tool = "setTimelineEndLocation",
         .arguments = {{"location", location("7|1|000", "barsBeats")}},
         .commands = std::vector<std::string>{"SetTimelineEndLocationCommand"}},
        {.label = "selection start",
         .tool = "setTimelineStartLocation",
         .arguments = {{"location", location("5|1|000", "barsBeats")}},
         .commands = std::vector<std::string>{"SetTimelineStartLocationCommand"}},
        {.label = "pre-roll of two bars",
         .tool = "setPreRollDuration",
         .arguments = duration("2|1|000", "barsBeats"),
         .commands = std::vector<std::string>{"SetPreRollDurationCommand"},
         .after =
             [&] {
                 readThenWritten();
                 // Selection runs from bar 5 to bar 7; a two-bar pre-roll starts at 5 − 2 = bar 3
                 // and leaves in and out alone.
                 EXPECT_EQ(at("pre_roll_start_bars"), "3|1|0");
                 EXPECT_EQ(at("in_bars"), "5|1|0");
                 EXPECT_EQ(at("out_bars"), "7|1|0");
             }},
        {.label = "post-roll of one bar",
         .tool = "setPostRollDuration",
         .arguments = duration("1|1|000", "barsBeats"),
         .commands = std::vector<std::string>{"SetPostRollDurationCommand"},
         .after =
             [&] {
                 readThenWritten();
                 // A one-bar post-roll stops at 7 + 1 = bar 8, and the earlier pre-roll stays at
                 // bar 3.
                 EXPECT_EQ(at("post_roll_stop_bars"), "8|1|0");
                 EXPECT_EQ(at("pre_roll_start_bars"), "3|1|0");
             }},
        {.label = "pre-roll of one second",
         .tool = "setPreRollDuration",
         .arguments = duration("0:01.000", "minutesSeconds"),
         .commands = std::vector<std::string>{"SetPreRollDurationCommand"},
         .after = [&] { EXPECT_EQ(at("pre_roll_start"), at("in").get<std::int64_t>() - 48000); }},
        {.label = "post-roll in samples",
         .tool = "setPostRollDuration",
         .arguments = duration("24000", "samples"),
         .commands = std::vector<std::string>{"SetPostRollDurationCommand"},
         .after = [&] { EXPECT_EQ(at("post_roll_stop"), at("out").get<std::int64_t>() + 24000); }},
        {.label = "a pre-roll reaching before the session start is sent and refused",
         .tool = "setPreRollDuration",
         .arguments = duration("9|1|000", "barsBeats"),
         .before = keep,
         .success = false,
         .message = "SetTimelineSelection failed with error: {\"command_error_type\":\"PT_InvalidParameter\","
                    "\"command_error_message\":\"Location before the session start: \\\"-4|1|0\\\"\"}",
         .commands = std::vector<std::string>{"SetPreRollDurationCommand"},
         .after =
             [&] {
                 // Nine bars before bar 5 is 5 − 9 = −4, which the simulator refuses; the
                 // selection was still read and written, and stays as kept.
                 readThenWritten();
                 unchanged();
             }},
        {.label = "the selection cannot be read",
         .tool = "setPostRollDuration",
         .arguments = duration("1|1|000", "barsBeats"),
         .before =
             [&] {
                 keep();
                 // Only the read fails, so the tool stops before writing and the last call holds
                 // just the Get request.
                 sim().inject(id(CommandId::GetTimelineSelection),
                              {SimAnswer{.status = 4, .error = R"({"command_error_type":"PT_UnknownError"})"}});
             },
         .success = false,
         .message = "Failed to get timeline selection",
         .commands = std::vector<std::string>{"SetPostRollDurationCommand"},
         .after =
             [&] {
                 EXPECT_EQ(requestsOfLastCall(), std::vector<int>{id(CommandId::GetTimelineSelection)});
                 unchanged();
                 // The facade logs the read failure under the tool's name.
                 EXPECT_TRUE(log.contains("Protools Facade - setPostRollDuration - Failed to get timeline selection: "))
                     << log.text();
             }},
        {.label = "a kind of duration there is none of",
         .tool = "setPreRollDuration",
         .arguments = duration("00:00:01:00", "timeCode"),
         .success = false,
         .message = "Error: Unsupported timeline location type: timeCode",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setPreRollDuration"},
        {.label = "the duration under the location's key",
         .tool = "setPostRollDuration",
         .arguments = {{"duration", location("1|1|000", "barsBeats")}},
         .success = false,
         .message = "Error: Missing required member \"duration\"",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setPostRollDuration"},
        {.label = "no duration",
         .tool = "setPostRollDuration",
         .success = false,
         .message = "Error: Missing required member \"duration\"",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setPostRollDuration"},
    });
}

// Thirteen tools but twelve executors; the tool at index 10 is handleFallback, and the
// instructions are 393 characters long.
TEST_F(NavigationToolsetTest, ConfigurationOffersThirteenToolsAndTwelveExecutors)
{
    EXPECT_EQ(config->name(), "tandrelNavigationManager");
    EXPECT_EQ(config->tools(), tools::NavigationAgentModule::_createNavigationTools());
    EXPECT_EQ(config->tools().size(), 13u);
    EXPECT_EQ(config->tools()[10].name, "handleFallback");
    EXPECT_EQ(config->toolExecutors().size(), 12u);
    EXPECT_EQ(characterCount(config->instructions()), 393u);
}

// Compares the agent built by createNavigationAgent with the stored golden JSON for its WebRTC
// format.
TEST(NavigationToolsetConfigTest, MatchesTheGoldenFile)
{
    expectConfigMatchesGolden([](auto facade) { return tools::NavigationAgentModule::createNavigationAgent(facade); },
                              "tests/tools/navigation/golden/NavigationAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
