// The track agent's tools on the DAW simulator: what each call runs, what it leaves in the
// session and what it answers; the checks that keep bad arguments from Pro Tools.

#include "ToolsetGolden.h"
#include "ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"

#include <filesystem>

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;
using dawsim::ScriptAnswer;
using ptsl::CommandId;

// Every test starts from three tracks, in the order Bass, Keys, Drums; checks on order in later
// tests rely on it.
class TrackToolsetTest : public ToolsetSimTest {
protected:
    TrackToolsetTest()
        : ToolsetSimTest([](auto facade) { return tools::TrackAgentConfigModule::create(nullptr, facade); })
    {
    }

    void SetUp() override
    {
        ToolsetSimTest::SetUp();
        load({{"tracks",
               {{{"name", "Bass"}}, {{"name", "Keys"}}, {{"name", "Drums"}}}}});
    }

public:
    // Returns the track names in model order, so the tests can see that a rename keeps the track's
    // slot and that created tracks go at the end.
    std::vector<std::string> trackNames()
    {
        std::vector<std::string> names;
        // Held by name: a range-for over a member of a temporary would read a destroyed value.
        const Json tracks = model().at("tracks");
        for (const auto& track : tracks)
            names.push_back(track.at("name").get<std::string>());
        return names;
    }
};

// Builds one createTrack item with fixed type, format and timebase, so a test only picks the name
// and the preset.
Json item(const std::string& name, Json preset)
{
    return Json{{"name", name}, {"type", "audio"}, {"format", "mono"}, {"timebase", "samples"}, {"preset", preset}};
}

// A preset made only of none/default values; the createTrack tests pass it to show a track is
// created without a library preset.
const Json kNoPreset{{"sound", "none"}, {"soundSubtype", "default"}, {"adjective", "default"}};

// One row per tool: the arguments, the commands they make, a look at the session afterwards and
// the answer.
struct Row {
    const char* name;
    // The tool name as passed to call, while name is the row's label and test-name suffix.
    const char* tool;
    Json arguments;
    std::vector<std::string> commands;
    bool success;
    // Compared exactly, so an empty string means the tool must answer with no message at all.
    std::string message;
    // An optional check on the session after the call; rows that need none set it to nullptr.
    std::function<void(TrackToolsetTest&)> check;
};

// gtest prints a parameter with this when a row fails; only the label is printed, instead of a
// dump of the Json and std::function members.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class TrackToolsetTableTest : public TrackToolsetTest, public ::testing::WithParamInterface<Row> {};

// gtest builds a new fixture for each row, so SetUp reloads the three tracks and no row sees
// another row's changes.
TEST_P(TrackToolsetTableTest, RunsTheCommandAndAnswers)
{
    const Row& row = GetParam();
    const auto result = call(row.tool, row.arguments);
    EXPECT_EQ(result.success, row.success) << result.message;
    EXPECT_EQ(result.message, row.message);
    EXPECT_EQ(commandsRun(), row.commands);
    if (row.check)
        row.check(*this);
}

// Reads one key of a named track from the simulator's model after the call.
Json field(TrackToolsetTest& test, const std::string& track, const char* key)
{
    return test.modelTrack(track).at(key);
}

// The last argument names each generated test after its row, so row names must stay unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tools, TrackToolsetTableTest,
    ::testing::Values(
        Row{"VolumeFromText", "setTrackVolume",
            Json{{"name", "Keys"}, {"type", "audio"}, {"volume", "-6"}, {"absolute", true}},
            {"SetTrackVolumeCommand"}, true, "",
            [](TrackToolsetTest& t) { EXPECT_DOUBLE_EQ(field(t, "Keys", "volume").get<double>(), -6.0); }},
        Row{"VolumeNotANumber", "setTrackVolume",
            Json{{"name", "Keys"}, {"type", "audio"}, {"volume", "loud"}}, {}, false, "Error: Invalid volume: loud",
            nullptr},
        Row{"MuteTwo", "muteTracks", Json{{"trackNames", {"Bass", "Drums"}}, {"mute", true}}, {"MuteTracksCommand"},
            true, "",
            [](TrackToolsetTest& t) {
                // Keys is not named in the call and must stay unmuted; muting is per track, not
                // session-wide.
                EXPECT_EQ(field(t, "Bass", "muted"), true);
                EXPECT_EQ(field(t, "Keys", "muted"), false);
                EXPECT_EQ(field(t, "Drums", "muted"), true);
            }},
        Row{"ArmsEveryNamedTrack", "recordEnableTracks",
            Json{{"trackNames", {"Bass", "Drums"}}, {"type", "audio"}, {"recordEnable", true}},
            {"RecordEnableTracksCommand", "RecordEnableTracksCommand"}, true, "",
            [](TrackToolsetTest& t) {
                // Arming runs one RecordEnableTracksCommand per named track. In the next row a
                // missing track, Ghost, fails with its name as the message prefix while Bass is
                // still armed.
                EXPECT_EQ(field(t, "Bass", "record_enabled"), true);
                EXPECT_EQ(field(t, "Keys", "record_enabled"), false);
                EXPECT_EQ(field(t, "Drums", "record_enabled"), true);
            }},
        Row{"ArmingNamesTheTrackThatFailed", "recordEnableTracks",
            Json{{"trackNames", {"Ghost", "Bass"}}, {"type", "audio"}, {"recordEnable", true}},
            {"RecordEnableTracksCommand", "RecordEnableTracksCommand"}, false,
            "Ghost: AppleScript execution failed: Track not found: Ghost",
            [](TrackToolsetTest& t) { EXPECT_EQ(field(t, "Bass", "record_enabled"), true); }},
        Row{"Rename", "renameTrack", Json{{"name", "Keys"}, {"newName", "Piano"}}, {"RenameTrackCommand"}, true, "",
            [](TrackToolsetTest& t) {
                // The renamed track keeps its position: Piano takes Keys's place between Bass and
                // Drums.
                EXPECT_EQ(t.trackNames(), (std::vector<std::string>{"Bass", "Piano", "Drums"}));
            }},
        Row{"Unfreeze", "setTracksFrozen", Json{{"trackNames", {"Bass"}}, {"frozen", false}},
            {"SetTracksFrozenCommand"}, true, "Tracks unfrozen successfully",
            [](TrackToolsetTest& t) { EXPECT_EQ(field(t, "Bass", "frozen"), false); }},
        Row{"HideNeedsTheFlag", "setTracksShown", Json{{"trackNames", {"Bass"}}}, {}, false,
            "trackNames (array) and shown (boolean) are required",
            [](TrackToolsetTest& t) { EXPECT_EQ(t.requestCountOfLastCall(), 0u); }},
        Row{"DeleteWithoutNames", "deleteTracks", Json::object(), {}, false, "Error: Missing required member \"trackNames\"",
            [](TrackToolsetTest& t) { EXPECT_EQ(t.trackNames().size(), 3u); }},
        Row{"PanASingleText", "setTrackPan", Json{{"name", "Bass"}, {"type", "audio"}, {"pan", "20"}, {"absolute", true}},
            {}, true, "", [](TrackToolsetTest& t) { EXPECT_EQ(t.modelTrack("Bass").at("pan"), Json::array({20})); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows on one session, in order: each starts where the one before left it.
TEST_F(TrackToolsetTest, StereoPanAndPlaylists)
{
    // Adds a stereo track for the pan rows. The playlist rows further down still use Bass and Keys
    // from SetUp.
    load({{"tracks", {{{"name", "Pads"}, {"format", "TF_Stereo"}}}}});
    const auto pan = [this](const char* track) { return modelTrack(track).at("pan"); };
    // Each inner vector holds the arguments of one SetAbsolutePan script run made during the last
    // call, in run order.
    const auto panSides = [this] { return scriptArgumentsOfLastCall("SetAbsolutePan"); };
    using Runs = std::vector<std::vector<std::string>>;
    // Queues one failing answer for the next SetAbsolutePan run. Its text, minus the newline,
    // becomes the tool's error message in the row that uses it.
    const auto leftRefused = [] {
        sim().injectScript("SetAbsolutePan", {ScriptAnswer{1, "", "pan refused\n", 0}});
    };
    const auto playlist = [this](const char* track) { return modelTrack(track).at("playlist"); };
    const auto playlists = [this](const char* track) { return modelTrack(track).at("playlists"); };
    // These rows share one session and run in order. For example, the failing rows expect pan
    // -25/25, which only the second row sets.
    runRows({
        {.label = "stereo: left, then right",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {-100, 100}}, {"absolute", true}},
         .data = Json::object(),
         .commands = std::vector<std::string>{},
         .after =
             [&] {
                 // A two-value pan makes two script runs, left then right. The command list stays
                 // empty although scripts ran, and the type is passed as "Audio".
                 EXPECT_EQ(pan("Pads"), Json::array({-100, 100}));
                 EXPECT_EQ(panSides(), (Runs{{"Pads", "Audio", "-100", "left"}, {"Pads", "Audio", "100", "right"}}));
             }},
        {.label = "stereo from texts, relative asked: still absolute positions",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {"-25", "25"}}, {"absolute", false}},
         .data = Json::object(),
         .after = [&] { EXPECT_EQ(pan("Pads"), Json::array({-25, 25})); }},
        {.label = "stereo with one value: Pro Tools wants a side",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {50}}, {"absolute", true}},
         .success = false,
         .message = "AppleScript execution failed: Track Pads is stereo: name the side to pan",
         .data = Json::object(),
         .after =
             [&] {
                 // A single value on a stereo track makes one script run with no side; the DAW
                 // refuses it, so the pan from the row before stays.
                 EXPECT_EQ(pan("Pads"), Json::array({-25, 25}));
                 EXPECT_EQ(panSides(), (Runs{{"Pads", "Audio", "50"}}));
             }},
        {.label = "a failed left side leaves the right alone",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {-50, 50}}, {"absolute", true}},
         .before = leftRefused,
         .success = false,
         .message = "AppleScript execution failed: pan refused",
         .data = Json::object(),
         .after =
             [&] {
                 // The left run fails and the right side is never sent, so one run is recorded and
                 // the pan is unchanged. The rows that follow show that a pan array of three
                 // values, or a missing absolute flag, is refused before any DAW call.
                 EXPECT_EQ(pan("Pads"), Json::array({-25, 25}));
                 EXPECT_EQ(panSides(), (Runs{{"Pads", "Audio", "-50", "left"}}));
             }},
        {.label = "three values",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {1, 2, 3}}, {"absolute", true}},
         .success = false,
         .message = "Invalid pan array length: 3. Expected 1 (mono) or 2 (stereo) values.",
         .data = Json::object(),
         .noDawCall = true},
        {.label = "without absolute",
         .tool = "setTrackPan",
         .arguments = {{"name", "Pads"}, {"type", "audio"}, {"pan", {-10, 10}}},
         .success = false,
         .message = "Error: Missing required member \"absolute\"",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setTrackPan"},
        {.label = "a new playlist becomes the track's own",
         .tool = "createPlaylist",
         .arguments = {{"trackName", "Bass"}, {"playlistName", "Bass.01"}, {"rationale", "a second take"}},
         .commands = std::vector<std::string>{"CreatePlaylistCommand"},
         .after =
             [&] {
                 // A new playlist is appended after the track's first one, which has the track's
                 // own name, and becomes the active playlist.
                 EXPECT_EQ(playlists("Bass"), Json::array({"Bass", "Bass.01"}));
                 EXPECT_EQ(playlist("Bass"), "Bass.01");
                 // Only the track and playlist names reach the script; the rationale is not passed
                 // on.
                 EXPECT_EQ(scriptArgumentsOfLastCall("CreatePlaylist"), (Runs{{"Bass", "Bass.01"}}));
             }},
        {.label = "a playlist name the track has already",
         .tool = "createPlaylist",
         .arguments = {{"trackName", "Bass"}, {"playlistName", "Bass.01"}},
         .success = false,
         .message = "AppleScript execution failed: Track Bass already has a playlist named Bass.01",
         .commands = std::vector<std::string>{"CreatePlaylistCommand"},
         .after = [&] { EXPECT_EQ(playlists("Bass"), Json::array({"Bass", "Bass.01"})); }},
        {.label = "a playlist on a track that is not there",
         .tool = "createPlaylist",
         .arguments = {{"trackName", "Ghost"}, {"playlistName", "Ghost.01"}},
         .success = false,
         .message = "AppleScript execution failed: Track not found: Ghost",
         .commands = std::vector<std::string>{"CreatePlaylistCommand"}},
        {.label = "a playlist without its name",
         .tool = "createPlaylist",
         .arguments = {{"trackName", "Keys"}},
         .success = false,
         .message = "Error: Missing required member \"playlistName\"",
         .after = [&] { EXPECT_EQ(playlists("Keys"), Json::array({"Keys"})); },
         .noDawCall = true,
         .toolName = "LocalCommandTool.createPlaylist"},
    });
}

// The middle item's preset has no soundSubtype or adjective, so the whole call fails and no track
// is made, not even First, which comes before it.
TEST_F(TrackToolsetTest, CreateTrackChecksEveryItemBeforeCreatingAny)
{
    const Json bad{{"name", "Second"}, {"type", "audio"}, {"preset", {{"sound", "Kick"}}}};
    const auto result = call("createTrack", Json{{"tracks", {item("First", kNoPreset), bad, item("Third", kNoPreset)}}});

    EXPECT_FALSE(result.success);
    // The item index in the message counts from zero: tracks[1] is the second item.
    EXPECT_EQ(result.message.rfind("Error: tracks[1]: ", 0), 0u) << result.message;
    EXPECT_NE(result.message.find("adjective"), std::string::npos) << result.message;
    EXPECT_TRUE(commandsRun().empty());
    // No CreateNewTracks request body is sent at all, not even for the valid items.
    EXPECT_TRUE(bodiesOfLastCall(CommandId::CreateNewTracks).empty());
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Bass", "Keys", "Drums"}));
}

TEST_F(TrackToolsetTest, CreateTrackWithoutACorePresetStillCreatesTheTrack)
{
    // Both items use the preset of none/default values, so the call shows that creation does not
    // depend on a library preset.
    const auto result = call("createTrack", Json{{"tracks", {item("Vox", kNoPreset), item("Gtr", kNoPreset)}}});

    EXPECT_TRUE(result.success) << result.message;
    // Two successful items: two empty messages joined.
    EXPECT_EQ(result.message, ",");
    // The data holds one result per item, in the order given.
    EXPECT_EQ(result.data.at("results").size(), 2u);
    // The created tracks are added after the existing three, in argument order.
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Bass", "Keys", "Drums", "Vox", "Gtr"}));
}

TEST_F(TrackToolsetTest, BounceWritesTheFactoryDefaultRangeIntoTheFolder)
{
    const auto folder = filesRoot() + "/Bounces";
    const auto result = call("bounceTrack", Json{{"trackName", "Bass"},
                                                 {"fileName", "Bass Bounce"},
                                                 {"outputDirectory", folder},
                                                 {"rationale", "print it"}});

    ASSERT_TRUE(result.success) << result.message;
    // The expected path uses weakly_canonical, which works even if the folder does not exist yet,
    // and the .wav extension is added to the given name.
    const auto path = fs::weakly_canonical(folder).string() + "/Bass Bounce.wav";
    EXPECT_EQ(result.message, "Track bounced to: " + path);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(commandsRun(), (std::vector<std::string>{"BounceTrackCommand"}));
    const auto bodies = bodiesOfLastCall(CommandId::CId_BounceTrack);
    ASSERT_EQ(bodies.size(), 1u);
    const auto body = Json::parse(bodies[0]);
    // The arguments give no range, so these bounds come from the tool's defaults.
    EXPECT_EQ(body.at("in_location").at("location"), "1|1|0");
    EXPECT_EQ(body.at("out_location").at("location"), "2|1|0");
}

TEST_F(TrackToolsetTest, BounceRefusesNamesAndFoldersThatLeadElsewhere)
{
    // The length-taking constructor keeps the embedded NUL; built from a plain C string, the name
    // would stop at a.
    const std::string nul("a\0b", 3);
    const struct {
        Json arguments;
        std::string message;
    } rows[] = {
        {Json{{"fileName", "../x"}}, "Failed to bounce track: invalid fileName: the name may not contain \"/\""},
        {Json{{"fileName", ".."}}, "Failed to bounce track: invalid fileName: \"..\" is not a name"},
        {Json{{"fileName", ""}}, "Failed to bounce track: invalid fileName: the name is empty"},
        {Json{{"fileName", nul}}, "Failed to bounce track: invalid fileName: the name may not contain control characters"},
        {Json{{"fileName", "x\n"}}, "Failed to bounce track: invalid fileName: the name may not contain control characters"},
        {Json{{"fileName", "x"}, {"outputDirectory", "bounces"}},
         "Failed to bounce track: the output directory must be an absolute path"},
        {Json{{"fileName", "x"}, {"outputDirectory", filesRoot() + "/../escape"}},
         "Failed to bounce track: the output directory may not contain \"..\""},
        {Json{{"fileName", "x"}, {"fileFormat", "mp3"}}, "Failed to bounce track: unknown file format: mp3"},
        {Json{{"fileName", "x"}, {"bitDepth", "8"}}, "Failed to bounce track: unknown bit depth: 8"},
    };
    // Each row adds the same track and, unless the row tests the folder itself, a valid folder, so
    // only one argument in each row is bad.
    for (const auto& row : rows) {
        auto arguments = row.arguments;
        arguments["trackName"] = "Bass";
        if (!arguments.contains("outputDirectory"))
            arguments["outputDirectory"] = filesRoot() + "/Bounces";
        const auto result = call("bounceTrack", arguments);
        EXPECT_FALSE(result.success) << arguments.dump();
        EXPECT_EQ(result.message, row.message) << arguments.dump();
        // No requests are expected, so every one of these checks must run before anything is sent
        // to the DAW.
        EXPECT_EQ(requestCountOfLastCall(), 0u) << arguments.dump();
    }
}

TEST_F(TrackToolsetTest, ConfigurationOffersNineteenToolsAndEighteenExecutors)
{
    EXPECT_EQ(config->name(), "tandrelTrackManager");
    // There are nineteen tools but eighteen executors; the twelfth-index tool, handleFallback, is
    // the one without an executor.
    ASSERT_EQ(config->tools().size(), 19u);
    EXPECT_EQ(config->tools()[12].name, "handleFallback");
    EXPECT_EQ(config->toolExecutors().size(), 18u);
    EXPECT_EQ(config->toolExecutors().count("handleFallback"), 0u);
    // The instruction length is pinned so that any change to the prompt text shows up here.
    EXPECT_EQ(characterCount(config->instructions()), 1513u);
}

TEST(TrackToolsetConfigTest, MatchesTheGoldenFile)
{
    expectConfigMatchesGolden([](auto facade) { return tools::TrackAgentConfigModule::create(nullptr, facade); },
                              "tests/tools/track/golden/TrackAgentWebRtcFormat.json");
}

} // namespace
} // namespace tandrel::test
