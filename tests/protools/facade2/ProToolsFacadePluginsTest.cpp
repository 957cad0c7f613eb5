// Plug-ins, sends, the click track and the monitor path, against the simulator.

#include "FacadeSimTest.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <limits>

namespace tandrel::test {
namespace {

using dawsim::SimAnswer;

// Command number that `sim().inject` is keyed by, so the answers queued in the monitor-path test
// go to that one request.
constexpr int kGetMonitorOutputPath = 130;

// Each test starts from a session of three tracks: "Vocal", given only a name, a stereo aux "FX
// Return" and a stereo master "Master".
class PluginsTest : public FacadeSimTest {
protected:
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        load({{"tracks",
               {{{"name", "Vocal"}},
                {{"name", "FX Return"}, {"type", "TT_Aux"}, {"format", "TF_Stereo"}},
                {{"name", "Master"}, {"type", "TT_Master"}, {"format", "TF_Stereo"}}}}});
    }

    // Reads one insert slot of a track from the simulator's model, counting from 0, so slot 0 is
    // `Insert::A` and slot 1 is `Insert::B`; an empty slot reads as JSON null.
    Json insert(const std::string& track, std::size_t slot) { return modelTrack(track).at("inserts").at(slot); }
};

// With A holding the EQ, the free-slot search reports B; the reverb loaded there is stored both as
// a plug-in name and as a "Category > Plug-in" path.
TEST_F(PluginsTest, APluginGoesIntoTheFirstFreeInsert)
{
    ASSERT_TRUE(run(facade.loadPlugin("Vocal", TrackType::audio, Insert::A, Plugin::ofCategory(PluginCategory::eq), {}))
                    .isSuccess());
    // `std::nullopt` for the range searches every slot; the tracks tests pass a range such as
    // "F-J".
    const auto slot = run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {}));
    ASSERT_EQ(slot.result(), Insert::B);
    ASSERT_TRUE(run(facade.loadPlugin("Vocal", TrackType::audio, *slot.result(),
                                      Plugin::ofCategory(PluginCategory::reverb), {}))
                    .isSuccess());
    EXPECT_EQ(insert("Vocal", 0).at("plugin"), "EQ3 7-Band");
    EXPECT_EQ(insert("Vocal", 1).at("plugin"), "D-Verb");
    EXPECT_EQ(insert("Vocal", 1).at("path"), "Reverb > D-Verb");
    EXPECT_TRUE(insert("Vocal", 2).is_null());
}

// LoadPlugin gets the category path, the track name, a display name of the track type ("Aux
// Track") and the slot letter, in that order.
TEST_F(PluginsTest, LoadPluginArgumentsFollowTheScript)
{
    ASSERT_TRUE(run(facade.loadPlugin("FX Return", TrackType::aux, Insert::C,
                                      Plugin::ofCategory(PluginCategory::compressor), {}))
                    .isSuccess());
    EXPECT_EQ(argumentsOf("LoadPlugin"), (std::vector<std::vector<std::string>>{
                                             {"Dynamics > Dyn3 Compressor/Limiter", "FX Return", "Aux Track", "C"}}));
    EXPECT_EQ(insert("FX Return", 2).at("plugin"), "Dyn3 Compressor/Limiter");

    LogCapture log;
    // A master track has no script name for its type, so the facade logs "Unknown track type:
    // Master", passes "master" instead and still succeeds.
    ASSERT_TRUE(run(facade.loadPlugin("Master", TrackType::master, Insert::J,
                                      Plugin::ofCategory(PluginCategory::sampler), {}))
                    .isSuccess());
    EXPECT_EQ(argumentsOf("LoadPlugin").back(),
              (std::vector<std::string>{"Instrument > Xpand!2", "Master", "master", "J"}));
    EXPECT_TRUE(log.contains("Unknown track type: Master"));
}

TEST_F(PluginsTest, RemovingAndPresetsNameThePluginBeforeTheTrack)
{
    ASSERT_TRUE(run(facade.loadPlugin("Vocal", TrackType::audio, Insert::D, Plugin::ofCategory(PluginCategory::delay), {}))
                    .isSuccess());
    // The preset call names preset and plug-in first, then the track, its type as "Audio" and the
    // slot letter, and the script gets them in that same order.
    ASSERT_TRUE(run(facade.setPluginPreset("Slap", "Mod Delay III", "Vocal", TrackType::audio, "D", {})).isSuccess());
    EXPECT_EQ(insert("Vocal", 3).at("preset"), "Slap");
    EXPECT_EQ(argumentsOf("SetPresetForPluginForTrack"),
              (std::vector<std::vector<std::string>>{{"Slap", "Mod Delay III", "Vocal", "Audio", "D"}}));

    // Naming a plug-in the slot does not hold fails inside the script, so the error starts with
    // the AppleScript prefix; the correct name then removes the plug-in.
    const auto wrong = run(facade.removePlugin("Vocal", TrackType::audio, "D", "D-Verb", {}));
    EXPECT_EQ(wrong.error().value_or("").rfind("AppleScript execution failed: ", 0), 0u);
    ASSERT_TRUE(run(facade.removePlugin("Vocal", TrackType::audio, "D", "Mod Delay III", {})).isSuccess());
    EXPECT_TRUE(insert("Vocal", 3).is_null());
    EXPECT_EQ(argumentsOf("RemovePluginProTools").back(),
              (std::vector<std::string>{"Mod Delay III", "Vocal", "Audio", "D"}));
}

TEST_F(PluginsTest, SendLevelsAndRemovingASend)
{
    // Track, type, send position 2, bus 1 and level -6 go to the script in that order, with the
    // level written as "-6.0".
    ASSERT_TRUE(run(facade.setBusLevel("Vocal", TrackType::audio, 2, 1, -6, {})).isSuccess());
    EXPECT_EQ(argumentsOf("SetLevelForBus"), (std::vector<std::vector<std::string>>{{"Vocal", "Audio", "2", "1", "-6.0"}}));
    EXPECT_EQ(modelTrack("Vocal").at("sends"), (Json{{{"position", 2}, {"bus", 1}, {"level", -6.0}}}));

    // NaN and infinity are refused before any script runs, so SetLevelForBus keeps its single
    // recorded call.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const auto refused = run(facade.setBusLevel("Vocal", TrackType::audio, 2, 1, bad, {}));
        EXPECT_EQ(refused.error(), "Bus level must be a finite number");
    }
    EXPECT_EQ(argumentsOf("SetLevelForBus").size(), 1u);

    // Bus 7 is not on position 2, so this removal fails and the send stays in place for the real
    // removal that follows.
    EXPECT_FALSE(run(facade.removeBus("Vocal", TrackType::audio, 2, 7, {})).isSuccess());
    ASSERT_TRUE(run(facade.removeBus("Vocal", TrackType::audio, 2, 1, {})).isSuccess());
    EXPECT_TRUE(modelTrack("Vocal").at("sends").empty());
    EXPECT_EQ(argumentsOf("RemoveBus").back(), (std::vector<std::string>{"Vocal", "Audio", "2", "1"}));
}

TEST_F(PluginsTest, TheClickTrackIsCreatedAndUpdated)
{
    // createClickTrack passes no script arguments and leaves an aux track "Click" with the Click
    // plug-in in its first insert.
    ASSERT_TRUE(run(facade.createClickTrack({})).isSuccess());
    const auto click = modelTrack("Click");
    EXPECT_EQ(click.at("type"), "TT_Aux");
    EXPECT_EQ(click.at("inserts").at(0).at("plugin"), "Click");
    EXPECT_EQ(argumentsOf("CreateClickTrack"), (std::vector<std::vector<std::string>>{{}}));

    ASSERT_TRUE(run(facade.updateClick("Click", "Woodblock", {})).isSuccess());
    EXPECT_EQ(modelTrack("Click").at("inserts").at(0).at("preset"), "Woodblock");
    // A track without the click plug-in cannot take a click preset.
    EXPECT_FALSE(run(facade.updateClick("Vocal", "Woodblock", {})).isSuccess());
}

TEST_F(PluginsTest, TheMonitorOutputPath)
{
    // With nothing injected, the simulator's default path is returned.
    EXPECT_EQ(run(facade.getMonitorOutputPath({})).result(), "Out 1-2");

    // A body with no monitor_path key is a success with an empty string, not a failure.
    SimAnswer empty;
    empty.body = "{}";
    sim().inject(kGetMonitorOutputPath, {empty});
    const auto absent = run(facade.getMonitorOutputPath({}));
    ASSERT_TRUE(absent.isSuccess());
    EXPECT_EQ(absent.result(), "");

    // A status-4 answer with an error body fails with the command name and the body quoted word
    // for word.
    sim().inject(kGetMonitorOutputPath, {SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_Busy"})", 0, {}, {}}});
    EXPECT_EQ(run(facade.getMonitorOutputPath({})).error(),
              R"(GetMonitorOutputPath failed with error: {"command_error_type":"PT_Busy"})");

    // A monitor_path that is not text is not turned into a result: FormatError propagates out of
    // run.
    SimAnswer wrongType;
    wrongType.body = R"({"monitor_path": 3})";
    sim().inject(kGetMonitorOutputPath, {wrongType});
    EXPECT_THROW(run(facade.getMonitorOutputPath({})), FormatError);
}

} // namespace
} // namespace tandrel::test
