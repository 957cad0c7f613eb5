// Connection, host and session operations of the Pro Tools facade, end to end through the ptsl
// bridge against the DAW simulator.

#include "protools/facade/ProToolsFacade.h"

#include "support/LogCapture.h"
#include "FacadeTestBed.h"
#include "core/errors/AppError.h"
#include "protools/ptsl/CommandId.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tandrel;
using test::FacadeTestBed;
using test::run;
using test::id;
using test::answerWithBody;
using test::failedAnswer;
using OJson = nlohmann::ordered_json;
using ptsl::CommandId;

// Drives the Pro Tools facade through FacadeTestBed and checks two things: the facade's results,
// and what reached the simulator. What reached the simulator covers the command ids in order, the
// exact request bodies, the scripts that ran and the simulator's stored session state. The suite
// starts the test bed once and resets the simulator before every test. Tests then cover host
// readiness, connection registration, the audio engine script, a full save-close-open round trip,
// creating, saving, closing and opening sessions, session queries and their parse errors, and file
// location requests. kSongPath is where a session created as "Song" is stored: a Song subfolder of
// the test bed's session folder.
const std::string kSongPath = std::string(FacadeTestBed::sessionFolder) + "/Song/Song.ptx";
// The folder of kSongPath, with its trailing slash. Save As sends exactly this as
// session_location, and sibling sessions such as "Take 2.ptx" are stored under it.
const std::string kSongFolder = std::string(FacadeTestBed::sessionFolder) + "/Song/";

// The test bed is shared by the whole suite and started and stopped once. Each test begins from a
// reset simulator, so injected answers, request logs, script logs and open sessions from earlier
// tests do not show up in its checks.
class FacadeSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FacadeTestBed::start(); }
    static void TearDownTestSuite() { FacadeTestBed::stop(); }
    // Tests that loop over cases also call reset inside the loop, so each case sees one fresh
    // request log and no open session.
    void SetUp() override { sim().reset(); }

    static dawsim::DawSimProcess& sim() { return FacadeTestBed::sim(); }
    static ProToolsFacade& facade() { return FacadeTestBed::facade(); }
};

// ---- connection and host ----

TEST_F(FacadeSession, HostReadinessIsTrueOnlyForATrueAnswer)
{
    // With nothing injected, the simulator answers that the host is ready. The recorded request
    // body carries is_host_ready false: that is the message the facade sends, not the answer it
    // reads.
    EXPECT_EQ(run(facade().isHostReady({})).result(), true);
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::HostReadyCheck)),
              std::vector<std::string>{"{\n  \"is_host_ready\": false\n}"});

    // A host that reports not ready gives a successful result holding false, not a failed result.
    sim().setHostReady(false);
    auto notReady = run(facade().isHostReady({}));
    EXPECT_TRUE(notReady.isSuccess());
    EXPECT_EQ(notReady.result(), false);
    // Ready is switched back on, so in the loop below only the injected bodies can make the answer
    // false.
    sim().setHostReady(true);

    // None of these bodies holds a JSON boolean true at is_host_ready: the key is missing, the
    // value is the text "true", the body is an array, or the value is the integer 1. Each must
    // read as a successful false, so only a literal boolean true counts as ready.
    for (const char* body : {"{}", R"({"is_host_ready":"true"})", "[true]", R"({"is_host_ready":1})"}) {
        sim().inject(id(CommandId::HostReadyCheck), {answerWithBody(body)});
        const auto result = run(facade().isHostReady({}));
        EXPECT_TRUE(result.isSuccess()) << body;
        EXPECT_EQ(result.result(), false) << body;
    }
    // A failed command with a busy error is also read as false instead of being passed on as an
    // error.
    sim().inject(id(CommandId::HostReadyCheck), {failedAnswer(R"({"command_error_type":"PT_Busy"})")});
    EXPECT_EQ(run(facade().isHostReady({})).result(), false);
}

TEST_F(FacadeSession, RegisteringAConnectionLogsTheSessionId)
{
    // Collects the log lines written while it lives, so the test can count lines by their starting
    // text.
    test::LogCapture log;
    const auto result = run(facade().registerConnection({}));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.result(), true);

    // The simulator records each registered connection with the session id it assigned. The log
    // line must quote that exact id, once.
    const auto connections = FacadeTestBed::state()["host"]["connections"];
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0]["company_name"], "Tandrel");
    EXPECT_EQ(connections[0]["application_name"], "Tandrel-app");
    EXPECT_EQ(log.countLinesStartingWith("ProTools session initialized. Session ID → "
                                         + connections[0]["session_id"].get<std::string>()),
              1);
    // Request bodies are pretty-printed with a two-space indent. Comparing strings therefore also
    // pins company_name before application_name.
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::RegisterConnection)),
              std::vector<std::string>{
                  "{\n  \"company_name\": \"Tandrel\",\n  \"application_name\": \"Tandrel-app\"\n}"});
}

TEST_F(FacadeSession, AFailedRegistrationIsASuccessfulFalse)
{
    test::LogCapture log;
    // A denied registration is still a successful result, holding false. The failure is logged
    // once with the command's own error text, and the initialized line is never written.
    sim().inject(id(CommandId::RegisterConnection), {failedAnswer(R"({"command_error_type":"PT_Denied"})")});
    const auto result = run(facade().registerConnection({}));
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(result.result(), false);
    EXPECT_EQ(log.countLinesStartingWith("ProTools: Register connection failed → RegisterConnection failed"), 1);
    EXPECT_FALSE(log.contains("ProTools session initialized"));
}

TEST_F(FacadeSession, TheAudioEngineComesFromItsScript)
{
    // The engine name comes from the GetEngine script, which runs exactly once with no arguments;
    // no PTSL command is involved.
    const auto engine = run(facade().getAudioEngine({}));
    ASSERT_TRUE(engine.isSuccess()) << engine.error().value_or("");
    EXPECT_EQ(engine.result(), "Pro Tools Aggregate I/O");
    ASSERT_EQ(sim().scriptLog().size(), 1u);
    EXPECT_EQ(sim().scriptLog()[0].name, "GetEngine");
    EXPECT_TRUE(sim().scriptLog()[0].args.empty());

    // When the script answers with a zero first field and output that is only a newline, the name
    // is empty. The line break is trimmed rather than returned.
    sim().injectScript("GetEngine", {dawsim::ScriptAnswer{0, "\n", "", 0}});
    EXPECT_EQ(run(facade().getAudioEngine({})).result(), "");

    // A nonzero first field turns the script's error text into a failed result, prefixed
    // "AppleScript execution failed: ".
    sim().injectScript("GetEngine", {dawsim::ScriptAnswer{1, "", "no engine", 0}});
    EXPECT_EQ(run(facade().getAudioEngine({})).error(), "AppleScript execution failed: no engine");
}

// ---- the whole story ----

TEST_F(FacadeSession, ASessionKeepsItsSelectionAndMarkersThroughSaveAsCloseAndOpen)
{
    // Creates and opens "Song" at kSongPath. Every step below acts on this open session until it
    // is closed.
    test::createSessionOrFail("Song");
    // Bar n at beat 1, tick 0. For example, bars(7) is "7|1|0".
    const auto bars = [](std::int64_t bar) { return TimelineLocation::fromBarBeat(bar, 1, 0); };

    // In at bar 5, out at bar 9, pre-roll from bar 3, post-roll to bar 10, pre-roll on and
    // post-roll off: a 2-bar pre-roll and a 1-bar post-roll.
    ASSERT_TRUE(run(facade().setTimelineSelection(TimelineSelection(bars(5), bars(9), bars(3), bars(10), true, false),
                                                  {}))
                    .isSuccess());
    // Moving the start to bar 7 keeps the 2-bar pre-roll, so it now starts at bar 5. Out and the
    // post-roll end stay at 9 and 10.
    const auto moved = run(facade().setTimelineStartLocation(bars(7), {}));
    ASSERT_TRUE(moved.isSuccess()) << moved.error().value_or("");

    const auto readBack = run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {}));
    ASSERT_TRUE(readBack.isSuccess()) << readBack.error().value_or("");
    const TimelineSelection expected(bars(7), bars(9), bars(5), bars(10), true, false);
    EXPECT_EQ(*readBack.result(), expected);

    // Verse is a point marker and Hook spans bars 9 to 13. The host numbers them 1 and 2 in the
    // order they were created.
    ASSERT_TRUE(run(facade().createMarker("Verse", bars(7), std::nullopt, {})).isSuccess());
    ASSERT_TRUE(run(facade().createMarker("Hook", bars(9), bars(13), {})).isSuccess());
    // Save As first asks for the current session's path, so that the copy lands in the Song folder
    // beside the original.
    const auto savedAs = run(facade().saveSessionAs("Take 2", {}));
    ASSERT_TRUE(savedAs.isSuccess()) << savedAs.error().value_or("");
    // After closing without saving nothing is open, so asking for the session name fails.
    ASSERT_TRUE(run(facade().closeSession(false, {})).isSuccess());
    EXPECT_FALSE(run(facade().getSessionName({})).isSuccess());

    const std::string takePath = kSongFolder + "Take 2.ptx";
    // The reopened copy still has the selection and both markers, which shows they were written
    // into it by Save As.
    const auto opened = run(facade().openSession(takePath, {}));
    ASSERT_TRUE(opened.isSuccess()) << opened.error().value_or("");
    EXPECT_EQ(run(facade().getSessionName({})).result(), "Take 2");
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {})).result(), expected);
    const auto markers = run(facade().getMarkers({}));
    ASSERT_TRUE(markers.isSuccess()) << markers.error().value_or("");
    const std::vector<Marker> expectedMarkers{{1, "Verse", bars(7), std::nullopt}, {2, "Hook", bars(9), bars(13)}};
    EXPECT_EQ(*markers.result(), expectedMarkers);

    // 120 bpm at 48 kHz: a bar is 96000 samples.
    const auto state = FacadeTestBed::state()["session"];
    EXPECT_EQ(state["open"]["path"], takePath);
    // Samples count from zero at bar 1, at 96000 samples a bar. In at bar 7 is 6 bars in (576000),
    // out at bar 9 is 768000, the pre-roll start at bar 5 is 384000 and the post-roll end at bar
    // 10 is 864000.
    EXPECT_EQ(state["open"]["selection"]["in"], 6 * 96000);
    EXPECT_EQ(state["open"]["selection"]["out"], 8 * 96000);
    EXPECT_EQ(state["open"]["selection"]["pre_roll_start"], 4 * 96000);
    EXPECT_EQ(state["open"]["selection"]["post_roll_stop"], 9 * 96000);
    // The simulator keeps every stored session file. Both the original and the Save As copy are
    // there, in the order they were written.
    std::vector<std::string> stored;
    for (const auto& entry : state["stored"])
        stored.push_back(entry["path"]);
    EXPECT_EQ(stored, (std::vector<std::string>{kSongPath, takePath}));

    using C = CommandId;
    // Pins the exact command order. Each start move reads the selection before writing it whole,
    // Save As queries GetSessionPath first, and the front-most script of creation adds no command
    // id.
    const std::vector<std::int32_t> expectedIds{
        id(C::CreateSession),        id(C::SetTimelineSelection), id(C::GetTimelineSelection),
        id(C::SetTimelineSelection), id(C::GetTimelineSelection), id(C::CreateMemoryLocation),
        id(C::CreateMemoryLocation), id(C::GetSessionPath),       id(C::SaveSessionAs),
        id(C::CloseSession),         id(C::GetSessionName),       id(C::OpenSession),
        id(C::GetSessionName),       id(C::GetTimelineSelection), id(C::GetMemoryLocations)};
    EXPECT_EQ(FacadeTestBed::commandIds(), expectedIds);
    // The second write comes from setTimelineStartLocation. The play start marker repeats the in
    // time, the flags go out as TB_True and TB_False, and the location type follows the kind of
    // the value that was read.
    EXPECT_EQ(FacadeTestBed::bodies(id(C::SetTimelineSelection))[1], R"({
  "play_start_marker_time": "7|1|0",
  "in_time": "7|1|0",
  "out_time": "9|1|0",
  "pre_roll_start_time": "5|1|0",
  "post_roll_stop_time": "10|1|0",
  "pre_roll_enabled": "TB_True",
  "post_roll_enabled": "TB_False",
  "location_type": "TLType_BarsBeats"
})");
    // The name is sent bare, without folder or extension, and the location is the folder of the
    // session being saved.
    EXPECT_EQ(FacadeTestBed::bodies(id(C::SaveSessionAs))[0],
              "{\n  \"session_name\": \"Take 2\",\n  \"session_location\": \"" + kSongFolder + "\"\n}");
    EXPECT_EQ(FacadeTestBed::bodies(id(C::OpenSession))[0], "{\n  \"session_path\": \"" + takePath + "\"\n}");
    // The path query is sent with an empty body, not with "{}".
    EXPECT_EQ(FacadeTestBed::bodies(id(C::GetSessionPath))[0], "");
}

// ---- creating ----

TEST_F(FacadeSession, CreatingSendsTheTemplateAndTheSettingsFolder)
{
    // Each case pairs the facade's format, rate and depth with the PTSL texts expected in the
    // request, and with the rate that the session reports back afterwards.
    struct Case {
        SessionAudioFormat fileType;
        SampleRate rate;
        BitDepth depth;
        const char* ptslFileType;
        const char* ptslRate;
        const char* ptslDepth;
        SampleRate readRate; // what the session then reports
    };
    const Case cases[] = {
        {SessionAudioFormat::aiff, SampleRate::rate48000, BitDepth::bit24, "FT_AIFF", "SR_48000", "Bit24",
         SampleRate::rate48000},
        {SessionAudioFormat::wav, SampleRate::rate88200, BitDepth::bit16, "FT_WAVE", "SR_44100", "Bit16",
         SampleRate::rate44100},
        {SessionAudioFormat::wav, SampleRate::rate96000, BitDepth::bit32Float, "FT_WAVE", "SR_96000", "Bit32Float",
         SampleRate::rate96000},
    };
    for (const auto& c : cases) {
        // Resetting per case ensures that the single CreateSession body and the front-most count
        // of 1 belong to this case only.
        sim().reset();
        // The folder given here does not reach the request: in each case session_location is the
        // test bed's session folder.
        CreateSessionParams params{"Song", "/somewhere/else", c.fileType, c.rate, c.depth};
        const auto created = run(facade().createSession(params, {}));
        ASSERT_TRUE(created.isSuccess()) << created.error().value_or("");

        const auto bodies = FacadeTestBed::bodies(id(CommandId::CreateSession));
        ASSERT_EQ(bodies.size(), 1u);
        // The string check pins session_name as the first key. The comparison below, on ordered
        // JSON, pins the order of the other keys as well as their values.
        EXPECT_TRUE(bodies[0].starts_with("{\n  \"session_name\": \"Song\",\n")) << bodies[0];
        const OJson expected = {{"session_name", "Song"},
                                {"create_from_template", true},
                                {"template_group", "Tandrel"},
                                {"template_name", "Tandrel Default"},
                                {"file_type", c.ptslFileType},
                                {"sample_rate", c.ptslRate},
                                {"input_output_settings", "IO_Last"},
                                {"is_interleaved", true},
                                {"session_location", FacadeTestBed::sessionFolder},
                                {"is_cloud_project", false},
                                {"bit_depth", c.ptslDepth}};
        EXPECT_EQ(OJson::parse(bodies[0]), expected);

        EXPECT_EQ(run(facade().getSessionName({})).result(), "Song");
        EXPECT_EQ(run(facade().getSessionAudioFormat({})).result(), c.fileType);
        EXPECT_EQ(run(facade().getSessionSampleRate({})).result(), c.readRate);
        EXPECT_EQ(run(facade().getSessionBitDepth({})).result(), c.depth);
        const auto state = FacadeTestBed::state()["session"];
        // Creating also brings Pro Tools to the front. The state counts this once, and it is the
        // first script run.
        EXPECT_EQ(state["open"]["path"], kSongPath);
        EXPECT_EQ(state["front_most_count"], 1);
        EXPECT_EQ(sim().scriptLog().at(0).name, "BringProToolsFrontMost");
    }
}

TEST_F(FacadeSession, ACreatedSessionIsASuccessEvenWhenItCannotBeBroughtToTheFront)
{
    test::LogCapture log;
    // The front-most script fails with a busy message. Creation still counts as a success, and the
    // script's failure and its text appear only in the log.
    sim().injectScript("BringProToolsFrontMost", {dawsim::ScriptAnswer{1, "", "Pro Tools is busy\n", 0}});
    // An empty folder with default format and depth still creates the session at kSongPath.
    const auto created = run(facade().createSession({"Song", "", {}, SampleRate::rate48000, {}}, {}));
    EXPECT_TRUE(created.isSuccess()) << created.error().value_or("");
    EXPECT_TRUE(log.contains("ProTools: Session created, but bringing Pro Tools to the front failed"));
    EXPECT_TRUE(log.contains("Pro Tools is busy"));
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["path"], kSongPath);
}

TEST_F(FacadeSession, CreatingASessionThatExistsFails)
{
    // Song is created and then closed, so the second create finds the file already there. The
    // host's PT_FileExists error is passed on under the command's prefix, and the front-most count
    // stays at 1 because the failed create runs no front-most script.
    test::createSessionOrFail("Song");
    ASSERT_TRUE(run(facade().closeSession(false, {})).isSuccess());
    const auto again = run(facade().createSession({"Song", "", {}, SampleRate::rate48000, {}}, {}));
    ASSERT_FALSE(again.isSuccess());
    EXPECT_TRUE(again.error()->starts_with("CreateSession failed with error: ")) << *again.error();
    EXPECT_NE(again.error()->find("PT_FileExists"), std::string::npos) << *again.error();
    EXPECT_EQ(FacadeTestBed::state()["session"]["front_most_count"], 1);
}

// ---- saving, closing, opening ----

TEST_F(FacadeSession, SaveAsTakesTheNameWithoutFolderOrExtensionIntoTheSessionsFolder)
{
    // Each given name is cut down to its last path part with its extension removed. For example,
    // "/Volumes/Other/Mix C.ptx" becomes "Mix C" and "Mix.final" becomes "Mix".
    const std::pair<const char*, const char*> cases[] = {
        {"Take 2", "Take 2"},
        {"Mix.final", "Mix"},
        {"Mix B.ptx", "Mix B"},
        {"/Volumes/Other/Mix C.ptx", "Mix C"},
    };
    for (const auto& [given, name] : cases) {
        sim().reset();
        test::createSessionOrFail("Song");
        const auto saved = run(facade().saveSessionAs(given, {}));
        ASSERT_TRUE(saved.isSuccess()) << given << ": " << saved.error().value_or("");
        // In every case the folder comes from the current session, whatever folder the given name
        // carried.
        const OJson expected = {{"session_name", name}, {"session_location", kSongFolder}};
        EXPECT_EQ(OJson::parse(FacadeTestBed::bodies(id(CommandId::SaveSessionAs)).at(0)), expected) << given;
        EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["path"], kSongFolder + name + ".ptx");
        EXPECT_EQ(run(facade().getSessionName({})).result(), name);
    }
}

TEST_F(FacadeSession, SaveAsRefusesANameThatIsEmptyWithoutItsExtension)
{
    // Each of these names is empty once the folder and extension are dropped, including names made
    // only of dots. The facade refuses them before sending anything, so no request is logged even
    // with no session open.
    for (const char* given : {"", ".ptx", "/Volumes/Other/", "..", "...", "/a/.."}) {
        const auto saved = run(facade().saveSessionAs(given, {}));
        EXPECT_FALSE(saved.isSuccess()) << given;
        EXPECT_EQ(saved.error(), "Invalid session name: \"" + std::string(given) + "\"");
        EXPECT_TRUE(sim().requestLog().empty()) << given;
    }
}

TEST_F(FacadeSession, SaveAsRefusesASessionPathWithoutAFolder)
{
    test::createSessionOrFail("Song");
    // The path query answers with a bare file name nested under session_path.path. With no folder
    // to save into, Save As stops and sends no SaveSessionAs.
    sim().inject(id(CommandId::GetSessionPath), {answerWithBody(R"({"session_path":{"path":"Song.ptx"}})")});
    const auto saved = run(facade().saveSessionAs("Take 2", {}));
    EXPECT_EQ(saved.error(), "The session path has no folder: \"Song.ptx\"");
    EXPECT_TRUE(FacadeTestBed::bodies(id(CommandId::SaveSessionAs)).empty());
}

TEST_F(FacadeSession, SaveAsPassesAFailedPathQueryOn)
{
    // No session is open, so the path query fails. Its error is wrapped under the path prefix
    // once, and nothing else is sent.
    const auto saved = run(facade().saveSessionAs("Take 2", {}));
    ASSERT_FALSE(saved.isSuccess());
    EXPECT_TRUE(saved.error()->starts_with("Failed to get session path: GetSessionPath failed with error: "))
        << *saved.error();
    // Searching from position 1 finds no second copy of the prefix, so the error is wrapped
    // exactly once.
    EXPECT_EQ(saved.error()->find("Failed to get session path", 1), std::string::npos);
    EXPECT_EQ(FacadeTestBed::commandIds(), std::vector<std::int32_t>{id(CommandId::GetSessionPath)});
}

TEST_F(FacadeSession, ClosingWithoutSavingLosesTheChangesAndSavingKeepsThem)
{
    test::createSessionOrFail("Song");
    const auto start = TimelineLocation::fromBarBeat(3, 1, 0);
    // This marker is added after the last save, so closing without saving must drop it.
    ASSERT_TRUE(run(facade().createMarker("Lost", start, std::nullopt, {})).isSuccess());
    ASSERT_TRUE(run(facade().closeSession(false, {})).isSuccess());
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::CloseSession)).back(), "{\n  \"save_on_close\": false\n}");
    ASSERT_TRUE(run(facade().openSession(kSongPath, {})).isSuccess());
    EXPECT_TRUE(run(facade().getMarkers({})).result()->empty());

    ASSERT_TRUE(run(facade().createMarker("Kept", start, std::nullopt, {})).isSuccess());
    ASSERT_TRUE(run(facade().closeSession(true, {})).isSuccess());
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::CloseSession)).back(), "{\n  \"save_on_close\": true\n}");
    // After a close nothing is open, so the open session entry in the state is null.
    EXPECT_TRUE(FacadeTestBed::state()["session"]["open"].is_null());

    // Reopening the last session goes through a script without arguments rather than a PTSL
    // command. It opens the session that was just saved on close.
    const auto reopened = run(facade().openLastSession({}));
    ASSERT_TRUE(reopened.isSuccess()) << reopened.error().value_or("");
    EXPECT_EQ(sim().scriptLog().back().name, "OpenLastSavedSessionProTools");
    EXPECT_TRUE(sim().scriptLog().back().args.empty());
    const auto markers = run(facade().getMarkers({}));
    ASSERT_TRUE(markers.isSuccess()) << markers.error().value_or("");
    ASSERT_EQ(markers.result()->size(), 1u);
    EXPECT_EQ(markers.result()->front().name, "Kept");
}

TEST_F(FacadeSession, TracksBelongToTheSessionTheyWereSavedIn)
{
    // Collects the open session's track names. A failed query records a test failure and yields no
    // names.
    const auto trackNames = [] {
        const auto tracks = run(facade().getTracks({}));
        EXPECT_TRUE(tracks.isSuccess()) << tracks.error().value_or("");
        std::vector<std::string> names;
        for (const auto& track : tracks.result().value_or(std::vector<Track>{}))
            names.push_back(track.name);
        return names;
    };
    test::createSessionOrFail("Song");
    const auto created = run(facade().createTrack("Bass", TrackType::audio, TrackFormat::mono, Timebase::samples, {}));
    ASSERT_TRUE(created.isSuccess()) << created.error().value_or("");
    ASSERT_TRUE(run(facade().closeSession(true, {})).isSuccess());

    // A new session starts without tracks, so Bass did not carry over from Song.
    test::createSessionOrFail("Empty");
    EXPECT_TRUE(trackNames().empty());
    ASSERT_TRUE(run(facade().closeSession(false, {})).isSuccess());

    ASSERT_TRUE(run(facade().openSession(kSongPath, {})).isSuccess());
    // Reopening Song brings Bass back because it was saved on close. The check looks for Bass
    // among the names instead of comparing the whole list.
    const auto names = trackNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Bass"), names.end());
}

TEST_F(FacadeSession, SavingSendsAnEmptyMessageAndClearsTheChanges)
{
    test::createSessionOrFail("Song");
    // Adding a marker marks the session as modified. Saving sends "{}" and clears that flag.
    ASSERT_TRUE(run(facade().createMarker("A", TimelineLocation::fromSample(0), std::nullopt, {})).isSuccess());
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["modified"], true);
    ASSERT_TRUE(run(facade().saveSession({})).isSuccess());
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::SaveSession)), std::vector<std::string>{"{}"});
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["modified"], false);
}

TEST_F(FacadeSession, OpeningOrSavingWithoutASessionFailsWithTheHostsError)
{
    // With no session open, each host error is passed on under its command's prefix. The
    // last-session script fails with its own text, trailing newline included.
    const auto opened = run(facade().openSession("/nowhere/None.ptx", {}));
    ASSERT_FALSE(opened.isSuccess());
    EXPECT_TRUE(opened.error()->starts_with("OpenSession failed with error: ")) << *opened.error();
    EXPECT_NE(opened.error()->find("PT_FileNotFound"), std::string::npos);

    EXPECT_TRUE(run(facade().saveSession({})).error()->starts_with("SaveSession failed with error: "));
    EXPECT_TRUE(run(facade().closeSession(true, {})).error()->starts_with("CloseSession failed with error: "));
    const auto last = run(facade().openLastSession({}));
    EXPECT_EQ(last.error(), "AppleScript execution failed: No session has been saved yet\n");
}

// ---- queries ----

TEST_F(FacadeSession, QueriesWithoutASessionFailWithTheirPrefix)
{
    // True only for a failed result whose error text begins with prefix. Each query wraps the
    // host's error under a prefix of its own.
    const auto startsWith = [](const CommandResultCore& result, const std::string& prefix) {
        return !result.isSuccess() && result.error() && result.error()->starts_with(prefix);
    };
    EXPECT_TRUE(startsWith(run(facade().getSessionName({})),
                           "Failed to get session name: GetSessionName failed with error: "));
    EXPECT_TRUE(startsWith(run(facade().getSessionPath({})),
                           "Failed to get session path: GetSessionPath failed with error: "));
    EXPECT_TRUE(startsWith(run(facade().getSessionAudioFormat({})),
                           "Failed to get audio format: GetSessionAudioFormat failed with error: "));
    EXPECT_TRUE(startsWith(run(facade().getSessionBitDepth({})),
                           "Failed to get bit depth: GetSessionBitDepth failed with error: "));
    EXPECT_TRUE(startsWith(run(facade().getSessionSampleRate({})),
                           "Failed to get sample rate: GetSessionSampleRate failed with error: "));
    // Every query went out with an empty body.
    for (const auto& request : sim().requestLog())
        EXPECT_EQ(request.body, "") << request.commandId;
}

TEST_F(FacadeSession, AnswersOfTheWrongShapeRaise)
{
    // Each case injects one badly shaped answer and expects the query to throw AppError with this
    // exact message, rather than return a failed result.
    struct Case {
        CommandId command;
        const char* body;
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {CommandId::GetSessionName, R"({"name":"Song"})", [] { run(facade().getSessionName({})); },
         "Missing required member \"session_name\""},
        {CommandId::GetSessionName, "[]", [] { run(facade().getSessionName({})); },
         "Expected an object for \"session_name\", got array"},
        {CommandId::GetSessionPath, R"({"session_path":"/S/Song.ptx"})", [] { run(facade().getSessionPath({})); },
         "Expected an object for \"path\", got string"},
        {CommandId::GetSessionAudioFormat, R"({"current_setting":3})", [] { run(facade().getSessionAudioFormat({})); },
         "Expected a text for \"current_setting\", got integer 3"},
        {CommandId::GetSessionBitDepth, R"({"current_setting":null})", [] { run(facade().getSessionBitDepth({})); },
         "Expected a text for \"current_setting\", got null null"},
        {CommandId::GetSessionSampleRate, R"({"sample_rate":"SR_None"})",
         [] { run(facade().getSessionSampleRate({})); },
         "Unknown PTSL sample rate: SR_None"},
    };
    for (const auto& c : cases) {
        sim().inject(id(c.command), {answerWithBody(c.body)});
        try {
            c.call();
            // Reaching this line means the call returned instead of throwing.
            ADD_FAILURE() << "no error for " << c.body;
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.body;
        }
    }
}

TEST_F(FacadeSession, SessionFormatsAreReadByTheirTexts)
{
    // Formats are read from their PTSL texts: SAF_AIFF becomes aiff, Bit32Float becomes bit32Float
    // and SR_176400 becomes rate176400.
    sim().inject(id(CommandId::GetSessionAudioFormat), {answerWithBody(R"({"current_setting":"SAF_AIFF"})")});
    EXPECT_EQ(run(facade().getSessionAudioFormat({})).result(), SessionAudioFormat::aiff);
    sim().inject(id(CommandId::GetSessionBitDepth), {answerWithBody(R"({"current_setting":"Bit32Float"})")});
    EXPECT_EQ(run(facade().getSessionBitDepth({})).result(), BitDepth::bit32Float);
    sim().inject(id(CommandId::GetSessionSampleRate), {answerWithBody(R"({"sample_rate":"SR_176400"})")});
    EXPECT_EQ(run(facade().getSessionSampleRate({})).result(), SampleRate::rate176400);
}

// ---- file locations ----

TEST_F(FacadeSession, FileLocationRequestsCarryTheFilterNumbersAndPaging)
{
    using F = FileLocationTypeFilter;
    struct Case {
        std::optional<std::vector<F>> filters;
        std::optional<std::int64_t> limit;
        std::optional<std::int64_t> offset;
        std::string body;
    };
    // A missing or empty filter list sends [1], the number that allFiles gets in the last case;
    // other filters keep the order given. Paging is added only when a limit or an offset is set,
    // and an offset of 0 is still sent.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, R"({"file_filters":[1]})"},
        {std::vector<F>{}, std::nullopt, std::nullopt, R"({"file_filters":[1]})"},
        {std::vector<F>{F::audioFiles, F::offlineFiles}, 10, std::nullopt,
         R"({"file_filters":[6,5],"pagination_request":{"page_limit":10}})"},
        {std::nullopt, std::nullopt, 20, R"({"file_filters":[1],"pagination_request":{"page_offset":20}})"},
        {std::vector<F>{F::onTimelineFiles, F::notOnTimelineFiles, F::onlineFiles, F::videoFiles, F::renderedFiles,
                        F::selectedClipsTimeline, F::selectedClipsClipsList, F::allFiles},
         5, 0, R"({"file_filters":[2,3,4,7,8,101,102,1],"pagination_request":{"page_limit":5,"page_offset":0}})"},
    };
    for (const auto& c : cases) {
        sim().reset();
        // An empty answer is injected, so only the request body matters in this test.
        sim().inject(id(CommandId::GetFileLocation), {answerWithBody("{}")});
        const auto result = run(facade().getFileLocations(c.filters, c.limit, c.offset, {}));
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
        // These bodies are compact JSON, unlike the pretty-printed bodies of the other commands.
        EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::GetFileLocation)), std::vector<std::string>{c.body});
    }
}

TEST_F(FacadeSession, FileLocationsAreReadFromTheAnswer)
{
    struct Case {
        std::string answer;
        std::optional<std::vector<FileLocation>> locations; // nothing: a failure
        std::string error;
    };
    // Fields that are left out take defaults: a path is empty, is_online is false and file_id is
    // none. An empty answer is an empty list. Any wrongly typed member fails the whole read, with
    // the member named after the "Error getting file locations: " prefix.
    const std::vector<Case> cases = {
        {R"({"file_locations":[{"path":"/a.wav","file_id":"f1","info":{"is_online":true}},{"file_id":"f2"},)"
         R"({"path":"/c.wav","info":{}}]})",
         std::vector<FileLocation>{{"/a.wav", true, "f1"}, {"", false, "f2"}, {"/c.wav", false, std::nullopt}},
         ""},
        {"{}", std::vector<FileLocation>{}, ""},
        {R"({"file_locations":[1]})", std::nullopt,
         "Error getting file locations: Expected an object for \"file_locations\", got integer"},
        {R"({"file_locations":[{"path":5}]})", std::nullopt,
         "Error getting file locations: Expected a text for \"path\", got integer 5"},
        {R"({"file_locations":[{"path":"/a.wav","info":{"is_online":"yes"}}]})", std::nullopt,
         "Error getting file locations: Expected a boolean for \"is_online\", got string \"yes\""},
    };
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetFileLocation), {answerWithBody(c.answer)});
        const auto result = run(facade().getFileLocations(std::nullopt, std::nullopt, std::nullopt, {}));
        if (c.locations) {
            ASSERT_TRUE(result.isSuccess()) << c.answer << ": " << result.error().value_or("");
            EXPECT_EQ(*result.result(), *c.locations) << c.answer;
        } else {
            EXPECT_EQ(result.error(), c.error) << c.answer;
        }
    }

    // A failed request gives the host's error text under the GetFileLocations prefix, without the
    // parse prefix.
    sim().inject(id(CommandId::GetFileLocation), {failedAnswer("E")});
    EXPECT_EQ(run(facade().getFileLocations(std::nullopt, std::nullopt, std::nullopt, {})).error(),
              "GetFileLocations failed with error: E");
}

TEST_F(FacadeSession, FileLocationsReportTheirOwnStepsAroundTheRunners)
{
    test::createSessionOrFail("Song");
    std::vector<double> progress;
    const auto result = run(facade().getFileLocations(std::nullopt, std::nullopt, std::nullopt,
                                                      [&progress](double p) { progress.push_back(p); }));
    ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    EXPECT_TRUE(result.result()->empty());
    // The callback receives exactly these seven values, in order. They include a drop from 0.3 to
    // 0.01 and 1.0 more than once, so the values are passed on as reported, not rescaled or
    // filtered to rise.
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.3, 0.01, 1.0, 1.0, 0.7, 1.0}));
}

} // namespace
