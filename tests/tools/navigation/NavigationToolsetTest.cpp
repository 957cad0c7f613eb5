// The navigation agent's tools on the DAW simulator: the selection, the loop, the play position
// and markers.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using dawsim::SimAnswer;
using ptsl::CommandId;

class NavigationToolsetTest : public ToolsetSimTest {
protected:
    NavigationToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::NavigationAgentModule::create(nullptr, facade); })
    {
    }

    Json selection() { return openSession().at("selection"); }
};

Json location(const char* position, const char* type)
{
    return Json{{"position", position}, {"type", type}};
}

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
    const auto before = selection();
    // The start's selection change goes through; the end's is refused.
    sim().inject(id(CommandId::SetTimelineSelection),
                 {SimAnswer{}, SimAnswer{.status = 4, .error = R"({"command_error_type":"PT_UnknownError"})"}});
    const auto result = call("setLoop", Json{{"startLocation", location("2|1|000", "barsBeats")},
                                             {"endLocation", location("4|1|000", "barsBeats")}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.rfind("Failed to set loop end: ", 0), 0u) << result.message;
    EXPECT_EQ(result.data, (Json{{"failedStep", "set loop end"}}));
    EXPECT_EQ(commandsRun().size(), 3u);
    EXPECT_EQ(selection().at("out"), before.at("out"));
}

TEST_F(NavigationToolsetTest, LoopWithAKindThatHasNoLocationFailsThroughTheExecutor)
{
    const auto result = call("setLoop", Json{{"startLocation", location("00:00:01:00", "timeCode")},
                                             {"endLocation", location("2|1|000", "barsBeats")}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Error: TimeCode not implemented");
    EXPECT_EQ(requestCountOfLastCall(), 0u);
}

TEST_F(NavigationToolsetTest, GoToLocationSetsStartAndEnd)
{
    const auto result = call("goToLocation", Json{{"location", location("5|1|000", "barsBeats")}});
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Successfully navigated to location 5|1|000 (barsBeats)");
    EXPECT_EQ(result.data, (Json{{"location", {{"type", "barsBeats"}, {"bar", 5}, {"beat", 1}, {"tick", 0}}}}));
    EXPECT_EQ(selection().at("in_bars"), selection().at("out_bars"));
    EXPECT_EQ(selection().at("in"), selection().at("out"));

    const auto timeCode = call("goToLocation", Json{{"location", location("00:00:01:00", "timeCode")}});
    EXPECT_EQ(timeCode.message, "Error navigating to location: Unsupported timeline location type: timeCode");
}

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

TEST_F(NavigationToolsetTest, ConfigurationOffersThirteenToolsAndTwelveExecutors)
{
    EXPECT_EQ(config->name(), "tandrelNavigationManager");
    EXPECT_EQ(config->tools(), tools::NavigationAgentModule::_createNavigationTools());
    EXPECT_EQ(config->tools().size(), 13u);
    EXPECT_EQ(config->tools()[10].name, "handleFallback");
    EXPECT_EQ(config->toolExecutors().size(), 12u);
    EXPECT_EQ(characterCount(config->instructions()), 393u);
}

TEST(NavigationToolsetConfigTest, MatchesTheGoldenFile)
{
    expectConfigMatchesGolden([](auto facade) { return tools::NavigationAgentModule::createNavigationAgent(facade); },
                              "tests/tools/navigation/golden/NavigationAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
