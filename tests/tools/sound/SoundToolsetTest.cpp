// The sound agent's one tool on the DAW simulator.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"

namespace tandrel::test {
namespace {

// Each test gets a sound agent config built over the simulator facade that the base fixture passes
// in, and a session with a single track named Bass.
class SoundToolsetTest : public ToolsetSimTest {
protected:
    SoundToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::SoundAgentConfigModule::create(nullptr, facade); })
    {
    }
    void SetUp() override
    {
        ToolsetSimTest::SetUp();
        // The preset calls below name Bass, so it has to exist before any test body runs.
        load({{"tracks", {{{"name", "Bass"}}}}});
    }
};

TEST_F(SoundToolsetTest, PresetWithoutALibraryEntryFailsNamingIt)
{
    const auto result = call("loadTrackPreset",
                             Json{{"name", "Bass"},
                                  {"type", "audio"},
                                  {"preset", {{"sound", "Bass Guitar"}, {"soundSubtype", "picked"}, {"adjective", "warmer"}}}});
    EXPECT_EQ(result.toolName, "updateTrackPreset");
    EXPECT_FALSE(result.success);
    // The expected lookup key has four parts; Tracking sits between subtype and adjective even
    // though the arguments never give it.
    EXPECT_EQ(result.message, "No track preset found for Bass Guitar/picked/Tracking/warmer");
    // At least one DAW request is expected even though the call fails.
    EXPECT_EQ(requestCountOfLastCall() > 0, true); // the builder reads the session's tracks
}

TEST_F(SoundToolsetTest, MissingPresetPartsFailThroughTheExecutor)
{
    // The preset gives only a sound, so soundSubtype and adjective are missing; rfind with
    // position 0 checks only that the message starts with the prefix.
    const auto result = call("loadTrackPreset", Json{{"name", "Bass"}, {"type", "audio"}, {"preset", {{"sound", "Kick"}}}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.rfind("Error: ", 0), 0u) << result.message;
}

TEST_F(SoundToolsetTest, ConfigurationOffersThePresetToolAndTheFallback)
{
    EXPECT_EQ(config->name(), "tandrelSoundManager");
    // There are two tools but only one executor, so the second tool has nothing in toolExecutors.
    ASSERT_EQ(config->tools().size(), 2u);
    EXPECT_EQ(config->tools()[0].name, "loadTrackPreset");
    EXPECT_EQ(config->toolExecutors().size(), 1u);
    EXPECT_EQ(config->toolExecutors().count("loadTrackPreset"), 1u);
    // Pinning the instruction length makes any change to the prompt text fail here until the count
    // is updated.
    EXPECT_EQ(characterCount(config->instructions()), 1141u);
}

TEST(SoundToolsetConfigTest, MatchesTheGoldenFile)
{
    expectConfigMatchesGolden([](auto facade) { return tools::SoundAgentConfigModule::create(nullptr, facade); },
                              "tests/tools/sound/golden/SoundAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
