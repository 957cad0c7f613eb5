// The session agent's tools on the DAW simulator: sessions made, opened and saved, the tempo, the
// session's properties, and the names that are refused before they become paths.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"

#include <cstdlib>

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using ptsl::CommandId;

// Runs the session agent's tools against the DAW simulator, with HOME pointed at the test
// environment's home folder so session paths land there. Tests cover the format defaults of new
// sessions and the names and formats refused before any request. They also check the open path
// under the home, tempo changes with and without a tempo read back, and session properties.
// Further tests cover the click track rows on one session, closing, file locations, and the
// config's tools, executors and golden file.
class SessionToolsetTest : public ToolsetSimTest {
protected:
    // The factory builds the session agent config from each facade the base class makes.
    SessionToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::SessionAgentConfigModule::create(nullptr, facade); })
    {
    }

    // The base SetUp runs first so env exists before HOME is taken from it; the old value is kept
    // for TearDown.
    void SetUp() override
    {
        ToolsetSimTest::SetUp();
        // The session paths start at the real home folder, which is HOME here.
        const char* home = std::getenv("HOME");
        m_oldHome = home ? home : "";
        setenv("HOME", env.home.path().toUtf8().constData(), 1);
    }

    // Restores HOME so later tests see the value from before this test.
    void TearDown() override { setenv("HOME", m_oldHome.c_str(), 1); }

private:
    std::string m_oldHome;
};

TEST_F(SessionToolsetTest, CreateSessionUsesTheCommandLayersDefaultsAndTheGivenFormat)
{
    // With no format given, a session is WAVE, 44100 Hz and 32-bit float; "WAV (BWF)" also gives
    // WAVE, and AIFF with "96000" and "24" gives AIFF, 96000 and Bit24, so the sample rate text
    // becomes a number.
    const struct {
        Json arguments;
        const char* fileType;
        int sampleRate;
        const char* bitDepth;
    } rows[] = {
        {Json{{"name", "Plain"}}, "FT_WAVE", 44100, "Bit32Float"},
        {Json{{"name", "Broadcast"}, {"audioFormat", "WAV (BWF)"}}, "FT_WAVE", 44100, "Bit32Float"},
        {Json{{"name", "Film"}, {"audioFormat", "AIFF"}, {"sampleRate", "96000"}, {"bitDepth", "24"}}, "FT_AIFF", 96000,
         "Bit24"},
    };
    for (const auto& row : rows) {
        // The open session is closed unsaved first so each row creates its session from nothing.
        ASSERT_TRUE(call("closeSession", Json{{"saveOnClose", false}}).success);
        const auto result = call("createSession", row.arguments);
        ASSERT_TRUE(result.success) << result.message;
        EXPECT_EQ(commandsRun(), (std::vector<std::string>{"CreateSessionCommand"}));
        const auto open = openSession();
        EXPECT_EQ(open.at("name"), row.arguments.at("name"));
        EXPECT_EQ(open.at("file_type"), row.fileType) << open.dump();
        EXPECT_EQ(open.at("sample_rate"), row.sampleRate) << open.dump();
        EXPECT_EQ(open.at("bit_depth"), row.bitDepth) << open.dump();
    }
}

TEST_F(SessionToolsetTest, NamesThatBecomePathsAndUnknownFormatsAreRefusedUnsent)
{
    // The length 3 keeps the NUL inside the string; built from the literal alone it would stop at
    // "a".
    const std::string nul("a\0b", 3);
    const struct {
        const char* tool;
        Json arguments;
        std::string message;
    } rows[] = {
        {"createSession", Json{{"name", "../x"}}, "Invalid name: the name may not contain \"/\""},
        {"createSession", Json{{"name", "."}}, "Invalid name: \".\" is not a name"},
        {"createSession", Json{{"name", ""}}, "Invalid name: the name is empty"},
        {"createSession", Json{{"name", nul}}, "Invalid name: the name may not contain control characters"},
        {"createSession", Json{{"name", "Song"}, {"bitDepth", "8"}}, "Unknown bit depth: 8"},
        {"createSession", Json{{"name", "Song"}, {"audioFormat", "MP3"}}, "Unknown audio format: MP3"},
        {"openSession", Json{{"sessionName", "../x"}}, "Invalid sessionName: the name may not contain \"/\""},
        {"openSession", Json{{"sessionName", ".."}}, "Invalid sessionName: \"..\" is not a name"},
        {"openSession", Json{{"sessionName", ""}}, "sessionName is required"},
        {"saveSessionAs", Json{{"name", "a/b"}}, "Invalid name: the name may not contain \"/\""},
        {"saveSessionAs", Json{{"name", "x\t"}}, "Invalid name: the name may not contain control characters"},
    };
    const auto before = openSession();
    for (const auto& row : rows) {
        const auto result = call(row.tool, row.arguments);
        EXPECT_FALSE(result.success) << row.arguments.dump();
        EXPECT_EQ(result.message, row.message) << row.arguments.dump();
        EXPECT_EQ(requestCountOfLastCall(), 0u) << row.arguments.dump();
    }
    // The session open before the rows is still open, so no refused call changed it.
    EXPECT_EQ(openSession().at("path"), before.at("path"));
}

TEST_F(SessionToolsetTest, OpenSessionLooksInTheSessionsFolderOfTheHome)
{
    // The given location is not used: the path is built from the home folder and the session name.
    call("openSession", Json{{"sessionName", "Song 2"}, {"sessionLocation", "/elsewhere"}});
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"OpenSessionCommand"}));
    const auto bodies = bodiesOfLastCall(CommandId::OpenSession);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find(env.home.path().toStdString() + "/Documents/Pro Tools/Sessions/Song 2"),
              std::string::npos)
        << bodies[0];
}

TEST_F(SessionToolsetTest, RelativeTempoWithoutReadBackReportsNoTempo)
{
    // GetTempo answers with exit status 1 and an error text, so the tempo cannot be read back
    // after the change.
    sim().injectScript("GetTempo", {ScriptAnswer{1, "", "tempo unavailable\n", 0}});
    const auto result
        = call("setTempo", Json{{"value", -5}, {"absolute", false}, {"currentLocation", true}});

    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Okay, slowing down by 5 B.P.M. Tempo updated.");
    // The change is not the tempo: with no read-back there is none to report.
    EXPECT_EQ(result.data, (Json{{"value", nullptr}, {"absolute", false}}));
    // No NavigateToSessionStart runs because currentLocation is true.
    EXPECT_EQ(scriptsOfLastCall(), (std::vector<std::string>{"SetRelativeTempo", "GetTempo"}));
    // rfind at position 0 is a prefix test: the first argument of the first run starts with "-5".
    EXPECT_EQ(scriptArgumentsOfLastCall("SetRelativeTempo").at(0).at(0).rfind("-5", 0), 0u);
}

TEST_F(SessionToolsetTest, TempoAnswersWithTheTempoReadBack)
{
    const auto absolute = call("setTempo", Json{{"value", 120}, {"absolute", true}});
    ASSERT_TRUE(absolute.success) << absolute.message;
    EXPECT_EQ(absolute.message, "Tempo set to 120.0 B.P.M.");
    // From the session start, unless asked for the current location.
    EXPECT_EQ(scriptsOfLastCall(),
              (std::vector<std::string>{"NavigateToSessionStart", "SetAbsoluteTempo", "GetTempo"}));

    const auto relative = call("setTempo", Json{{"value", 5}, {"absolute", false}, {"currentLocation", true}});
    ASSERT_TRUE(relative.success) << relative.message;
    // The relative +5 from the read-back 120 gives 125, which the model's tempo confirms.
    EXPECT_EQ(relative.message, "Okay, speeding up by 5 B.P.M. Now it's 125.0 B.P.M.");
    EXPECT_EQ(relative.data, (Json{{"value", 125.0}, {"absolute", false}}));
    EXPECT_DOUBLE_EQ(openSession().at("tempo").get<double>(), 125.0);

    // A missing value is refused without a request, while a text value reaches the command and
    // fails with an error prefix.
    const auto missing = call("setTempo", Json::object());
    EXPECT_EQ(missing.message, "Tempo value must be provided");
    EXPECT_EQ(requestCountOfLastCall(), 0u);
    const auto text = call("setTempo", Json{{"value", "fast"}});
    EXPECT_FALSE(text.success);
    EXPECT_EQ(text.message.rfind("Error setting tempo: ", 0), 0u) << text.message;
}

TEST_F(SessionToolsetTest, FivePropertiesFourAnswered)
{
    const struct {
        const char* property;
        bool success;
        Json data;
        std::string message;
    } rows[] = {
        {"sessionName", true, Json{{"value", "Toolset Song"}}, ""},
        {"bitDepth", true, Json{{"value", "bit24"}}, ""},
        {"audioFormat", true, Json{{"value", "wav"}}, ""},
        {"sampleRate", true, Json{{"value", "rate48000"}}, ""},
        {"startTime", false, Json::object(), "Session property startTime is not available"},
    };
    // The four answered properties come from the open session's state; startTime fails with empty
    // data.
    for (const auto& row : rows) {
        const auto result = call("getSessionProperty", Json{{"property", row.property}});
        EXPECT_EQ(result.success, row.success) << row.property << " " << result.message;
        EXPECT_EQ(result.data, row.data) << row.property;
        EXPECT_EQ(result.message, row.message) << row.property;
    }
    // Counts only the last call, startTime, which needed no request.
    EXPECT_EQ(requestCountOfLastCall(), 0u);
}

// Rows on one session, in order: the click track is made once, then its sound changed.
TEST_F(SessionToolsetTest, ClickTrackAndItsSound)
{
    // Bass is a track without the click plug-in, for the failing updateClick row.
    load({{"tracks", {{{"name", "Bass"}}}}});
    using Runs = std::vector<std::vector<std::string>>;
    // The click sound is the preset of the Click track's first insert.
    const auto clickPreset = [this] { return modelTrack("Click").at("inserts").at(0).at("preset"); };
    // The command the factory made from the map, by its arguments.
    const auto madeWith = [this](const Json& arguments) {
        ASSERT_FALSE(env.tracer.startedArguments.empty());
        EXPECT_EQ(env.tracer.startedArguments.back(), arguments);
    };
    // The rows build on each other: the second createClickTrack is refused because the first made
    // a click track, and the failing rows keep the Marimba preset set by the third row.
    runRows({
        {.label = "the click track",
         .tool = "createClickTrack",
         .arguments = {{"rationale", "a click to play to"}},
         .commands = std::vector<std::string>{"CreateClickTrackCommand"},
         .after = [&] { EXPECT_EQ(modelTrack("Click").at("click"), true); }},
        {.label = "a second click track is not made",
         .tool = "createClickTrack",
         .success = false,
         .message = "Command \"CreateClickTrackCommand\" preconditions not met",
         .commands = std::vector<std::string>{"CreateClickTrackCommand"}},
        {.label = "its sound: the track name and the sound, nothing else",
         .tool = "updateClick",
         .arguments = {{"trackName", "Click"}, {"sound", "Marimba"}, {"rationale", "softer"}},
         .commands = std::vector<std::string>{"UpdateClickCommand"},
         .after =
             [&] {
                 madeWith(Json{{"trackName", "Click"}, {"presetName", "Marimba"}});
                 EXPECT_EQ(scriptArgumentsOfLastCall("UpdateClickPluginClick"), (Runs{{"Click", "Marimba"}}));
                 EXPECT_EQ(clickPreset(), "Marimba");
             }},
        {.label = "a track without the click plug-in",
         .tool = "updateClick",
         .arguments = {{"trackName", "Bass"}, {"sound", "MPC"}},
         .success = false,
         .message = "AppleScript execution failed: Track Bass has no Click plug-in",
         .commands = std::vector<std::string>{"UpdateClickCommand"},
         .after = [&] { EXPECT_EQ(clickPreset(), "Marimba"); }},
        {.label = "a click track that is not there",
         .tool = "updateClick",
         .arguments = {{"trackName", "Metronome"}, {"sound", "MPC"}},
         .success = false,
         .message = "AppleScript execution failed: Track not found: Metronome",
         .commands = std::vector<std::string>{"UpdateClickCommand"}},
        {.label = "without a sound",
         .tool = "updateClick",
         .arguments = {{"trackName", "Click"}},
         .success = false,
         // The sound travels as null and the factory refuses it: type, then value.
         .message = "Error: Expected a text for \"name\", got null null",
         .after = [&] { EXPECT_EQ(clickPreset(), "Marimba"); },
         .noDawCall = true,
         .toolName = "LocalCommandTool.updateClick"},
    });
}

TEST_F(SessionToolsetTest, CloseWithoutArgumentsSaves)
{
    // An empty argument object saves: the session is closed and last_saved is set.
    const auto result = call("closeSession", Json::object());
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"CloseSessionCommand"}));
    EXPECT_TRUE(state().at("session").at("open").is_null());
    EXPECT_FALSE(state().at("session").at("last_saved").is_null());
}

TEST_F(SessionToolsetTest, FileLocationsAreCounted)
{
    // An unknown filter does not make the call fail; the message counts the entries in the result.
    const auto result = call("getFileLocations", Json{{"filters", {"AUDIOFILES", "nonsense"}}});
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Found " + std::to_string(result.data.at("result").size()) + " file locations");
}

TEST_F(SessionToolsetTest, ConfigurationOffersThirteenToolsAndTwelveExecutors)
{
    // Thirteen tools with twelve executors: handleFallback is last and has none. The character
    // counts fix the length of the instructions and of the ninth tool's description.
    EXPECT_EQ(config->name(), "tandrelSessionManager");
    EXPECT_EQ(config->tools().size(), 13u);
    EXPECT_EQ(config->tools().back().name, "handleFallback");
    EXPECT_EQ(config->toolExecutors().size(), 12u);
    EXPECT_EQ(characterCount(config->instructions()), 673u);
    EXPECT_EQ(characterCount(config->tools()[8].description), 545u);
}

TEST(SessionToolsetConfigTest, MatchesTheGoldenFile)
{
    // Compares the config built by the same factory with the stored golden JSON.
    expectConfigMatchesGolden([](auto facade) { return tools::SessionAgentConfigModule::create(nullptr, facade); },
                              "tests/tools/session/golden/SessionAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
