// Transport, modes, tempo and count-off of the Pro Tools facade, end to end through the ptsl
// bridge and the osascript stand-in against the DAW simulator.

#include "protools/facade/ProToolsFacade.h"

#include "support/LogCapture.h"
#include "FacadeTestBed.h"
#include "core/errors/AppError.h"
#include "protools/ptsl/CommandId.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tandrel;
using test::FacadeTestBed;
using test::run;
using test::id;
using test::answerWithBody;
using test::failedAnswer;
using ptsl::CommandId;

// Shares one test bed, started once for the whole suite, and gives each test a reset simulator
// with a new open session named "Song". It also counts the command ids it has already handed out,
// so a test can check only the commands sent since its last look.
class FacadeTransport : public ::testing::Test {
protected:
    // The suite starts the bed once, so every test uses the same simulator and facade. Per-test
    // state therefore has to be cleared in SetUp instead.
    static void SetUpTestSuite() { FacadeTestBed::start(); }
    static void TearDownTestSuite() { FacadeTestBed::stop(); }
    // Every test starts over, so injected answers and logs from an earlier test cannot leak into
    // the next one.
    void SetUp() override { startOver(); }

    // A fresh simulator with a new, open session.
    void startOver()
    {
        sim().reset();
        // The counter goes back to zero together with the reset. The commands that
        // createSessionOrFail sends next are counted by the following look, which is why tests
        // call sentSinceLastLook once to drop them before the steps they check.
        m_seen = 0;
        test::createSessionOrFail("Song");
    }

    static dawsim::DawSimProcess& sim() { return FacadeTestBed::sim(); }
    static ProToolsFacade& facade() { return FacadeTestBed::facade(); }

    // If the read fails, a non-fatal expectation is recorded and unknown is returned. The caller's
    // comparison then fails with a readable value instead of the test stopping.
    static TransportState transport()
    {
        const auto state = run(facade().getTransportState({}));
        EXPECT_TRUE(state.isSuccess()) << state.error().value_or("");
        return state.result().value_or(TransportState::unknown);
    }

    // Command ids sent since the last call.
    std::vector<std::int32_t> sentSinceLastLook()
    {
        const auto all = FacadeTestBed::commandIds();
        // This slices off what was already seen. For example, with 7 ids seen and 10 now logged,
        // it returns the last 3 and the count becomes 10. It needs m_seen to be no larger than the
        // current list.
        std::vector<std::int32_t> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

private:
    // Number of command ids already returned by sentSinceLastLook since the last startOver.
    std::size_t m_seen = 0;
};

TEST_F(FacadeTransport, TogglesMoveTheTransportThroughPlayingAndRecording)
{
    const auto play = id(CommandId::TogglePlayState);
    const auto record = id(CommandId::ToggleRecordEnable);
    const auto read = id(CommandId::GetTransportState);
    // This read sends a GetTransportState of its own. The following look discards it together with
    // the setup traffic.
    EXPECT_EQ(transport(), TransportState::stopped);
    sentSinceLastLook();

    ASSERT_TRUE(run(facade().startPlayback({})).isSuccess());
    EXPECT_EQ(transport(), TransportState::playing);
    ASSERT_TRUE(run(facade().stopPlayback({})).isSuccess());
    EXPECT_EQ(transport(), TransportState::stopped);
    // Start and stop are one play toggle each, and each transport() call adds one read. That gives
    // play, read, play, read.
    EXPECT_EQ(sentSinceLastLook(), (std::vector<std::int32_t>{play, read, play, read}));

    // From a stop: arm, then roll.
    ASSERT_TRUE(run(facade().startRecording(TransportState::stopped, {})).isSuccess());
    EXPECT_EQ(transport(), TransportState::recording);
    ASSERT_TRUE(run(facade().stopRecording({})).isSuccess());
    EXPECT_EQ(transport(), TransportState::stopped);
    // From stopped, recording sends the record toggle and then the play toggle. Stopping recording
    // sends a single play toggle.
    EXPECT_EQ(sentSinceLastLook(), (std::vector<std::int32_t>{record, play, read, play, read}));

    // While playing, arming alone punches in.
    ASSERT_TRUE(run(facade().startPlayback({})).isSuccess());
    // Passing playing tells the facade the transport already rolls, so only the record toggle goes
    // out after the earlier play toggle.
    ASSERT_TRUE(run(facade().startRecording(TransportState::playing, {})).isSuccess());
    EXPECT_EQ(transport(), TransportState::recording);
    EXPECT_EQ(sentSinceLastLook(), (std::vector<std::int32_t>{play, record, read}));

    // This checks every toggle and read in the whole request log since the reset, not just the
    // last few, for an empty body.
    for (const auto& request : sim().requestLog()) {
        if (request.commandId == play || request.commandId == record || request.commandId == read) {
            EXPECT_EQ(request.body, "");
        }
    }
}

TEST_F(FacadeTransport, StartRecordingSendsBothTogglesForAnyStateButPlaying)
{
    // Recording and unknown each expect both toggles. playingHalfSpeed is expected to send the
    // record toggle alone, like playing.
    for (const auto state : {TransportState::recording, TransportState::unknown, TransportState::playingHalfSpeed}) {
        // Each state gets a fresh session, and the look right after drops the setup commands.
        startOver();
        sentSinceLastLook();
        ASSERT_TRUE(run(facade().startRecording(state, {})).isSuccess());
        const auto expected = state == TransportState::playingHalfSpeed
                                  ? std::vector<std::int32_t>{id(CommandId::ToggleRecordEnable)}
                                  : std::vector<std::int32_t>{id(CommandId::ToggleRecordEnable),
                                                              id(CommandId::TogglePlayState)};
        EXPECT_EQ(sentSinceLastLook(), expected) << enumName(state);
    }
}

TEST_F(FacadeTransport, AFailedRecordToggleSendsNoPlayToggle)
{
    // Only the next record toggle answers with a failure. The simulator keeps answering normally
    // for everything else.
    sim().inject(id(CommandId::ToggleRecordEnable), {failedAnswer(R"({"command_error_type":"PT_Busy"})")});
    sentSinceLastLook();
    EXPECT_EQ(run(facade().startRecording(TransportState::stopped, {})).error(), "Failed to start recording");
    // After the failed record toggle, no play toggle follows, so the list holds the record toggle
    // alone.
    EXPECT_EQ(sentSinceLastLook(), std::vector<std::int32_t>{id(CommandId::ToggleRecordEnable)});
}

TEST_F(FacadeTransport, TransportNamesAreReadExactly)
{
    using S = TransportState;
    // Each PTSL name maps to exactly one state, and each is injected as the next GetTransportState
    // answer.
    const std::pair<const char*, S> cases[] = {
        {"TS_TransportPlaying", S::playing},
        {"TS_TransportStopped", S::stopped},
        {"TS_TransportRecording", S::recording},
        {"TS_TransportPlayingHalfSpeed", S::playingHalfSpeed},
        {"TS_TransportRecordingHalfSpeed", S::recordingHalfSpeed},
        {"TS_TransportFastForward", S::fastForward},
        {"TS_TransportRewind", S::rewind},
        {"TS_TransportScrub", S::scrub},
        {"TS_TransportShuttle", S::shuttle},
        {"TS_TransportPrimed", S::primed},
        {"TS_TransportIsCueing", S::isCueing},
        {"TS_TransportIsCued", S::isCued},
        {"TS_TransportIsCuedForPreview", S::isCuedForPreview},
        {"TS_TransportIsStopping", S::isStopping},
        {"TS_TransportIsPreviewing", S::isPreviewing},
    };
    for (const auto& [name, state] : cases) {
        sim().inject(id(CommandId::GetTransportState),
                     {answerWithBody(std::string(R"({"current_setting":")") + name + "\"}")});
        EXPECT_EQ(transport(), state) << name;
    }

    test::LogCapture log;
    // An unmatched name, the lowercase form of a valid name, and the empty string all read as
    // stopped, so matching is case-sensitive. Each one logs its own warning line exactly once.
    for (const char* name : {"TS_TransportWarp", "ts_transportplaying", ""}) {
        sim().inject(id(CommandId::GetTransportState),
                     {answerWithBody(std::string(R"({"current_setting":")") + name + "\"}")});
        EXPECT_EQ(transport(), TransportState::stopped) << name;
        EXPECT_EQ(log.countLinesStartingWith("Unknown PTSL transport state: " + std::string(name)
                                             + ", defaulting to stopped"),
                  1);
    }
}

TEST_F(FacadeTransport, ATransportAnswerWithoutATextRaises)
{
    // A body without a text current_setting (missing, an integer, or not an object) throws
    // FormatError rather than returning an error result.
    for (const char* body : {"{}", R"({"current_setting":2})", "[]"}) {
        sim().inject(id(CommandId::GetTransportState), {answerWithBody(body)});
        EXPECT_THROW(run(facade().getTransportState({})), FormatError) << body;
    }
}

TEST_F(FacadeTransport, AFailedTransportReadCarriesTheUsersError)
{
    sim().inject(id(CommandId::GetTransportState), {failedAnswer("host gone")});
    // The bridge's message is wrapped twice: first by the command name, then by the facade's own
    // prefix.
    EXPECT_EQ(run(facade().getTransportState({})).error(),
              "Failed to get transport state: GetTransportState failed with error: host gone");
}

TEST_F(FacadeTransport, LoopPlaybackSwitchesThePlaybackMode)
{
    // Returns an empty list when the query fails, so the comparison that follows fails visibly.
    const auto modes = [] {
        const auto result = run(facade().getPlaybackMode({}));
        EXPECT_TRUE(result.isSuccess()) << result.error().value_or("");
        return result.result().value_or(std::vector<PlaybackMode>{});
    };
    EXPECT_EQ(modes(), std::vector<PlaybackMode>{PlaybackMode::normal});
    ASSERT_TRUE(run(facade().enableLoopPlayback(true, {})).isSuccess());
    EXPECT_EQ(modes(), std::vector<PlaybackMode>{PlaybackMode::loop});
    ASSERT_TRUE(run(facade().enableLoopPlayback(false, {})).isSuccess());
    EXPECT_EQ(modes(), std::vector<PlaybackMode>{PlaybackMode::normal});
    // Bodies are compared in call order as two-space-indented JSON. Loop on sends PM_Loop and loop
    // off sends PM_Normal.
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::SetPlaybackMode)),
              (std::vector<std::string>{"{\n  \"playback_mode\": \"PM_Loop\"\n}",
                                        "{\n  \"playback_mode\": \"PM_Normal\"\n}"}));
    // Every GetPlaybackMode request in this test, one per modes() call, sends an empty JSON
    // object.
    for (const auto& body : FacadeTestBed::bodies(id(CommandId::GetPlaybackMode)))
        EXPECT_EQ(body, "{}");
}

TEST_F(FacadeTransport, PlaybackModesAreReadByTheirNames)
{
    struct Case {
        std::string body;
        std::vector<PlaybackMode> modes;
        std::string error; // when not a success
    };
    // Unknown names become unknown entries and keep the list length, and an empty list is a
    // success. A missing member, a non-text entry or a non-list value gives an error result, not a
    // throw as transport reads do.
    const std::vector<Case> cases = {
        {R"({"current_settings":["PM_Loop","PM_DynamicTransport"]})",
         {PlaybackMode::loop, PlaybackMode::dynamicTransport}, ""},
        {R"({"current_settings":["PM_Loop","PM_Sideways","PMode_Unknown"]})",
         {PlaybackMode::loop, PlaybackMode::unknown, PlaybackMode::unknown}, ""},
        {R"({"current_settings":[]})", {}, ""},
        {"{}", {}, "Error playback mode: Missing required member \"current_settings\""},
        {R"({"current_settings":["PM_Loop",2]})", {},
         "Error playback mode: Expected a text for \"current_settings\", got integer 2"},
        {R"({"current_settings":"PM_Loop"})", {},
         "Error playback mode: Expected a list for \"current_settings\", got string \"PM_Loop\""},
    };
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetPlaybackMode), {answerWithBody(c.body)});
        const auto result = run(facade().getPlaybackMode({}));
        if (c.error.empty()) {
            ASSERT_TRUE(result.isSuccess()) << c.body << ": " << result.error().value_or("");
            EXPECT_EQ(*result.result(), c.modes) << c.body;
        } else {
            EXPECT_EQ(result.error(), c.error) << c.body;
        }
    }
    sim().inject(id(CommandId::GetPlaybackMode), {failedAnswer("E")});
    // A failed query reports only the command-level message, without a "Failed to" prefix.
    EXPECT_EQ(run(facade().getPlaybackMode({})).error(), "GetPlaybackMode failed with error: E");
}

TEST_F(FacadeTransport, ModeQueriesReportTheirOwnStepsAroundTheRunners)
{
    std::vector<double> progress;
    const auto record = [&progress](double p) { progress.push_back(p); };
    ASSERT_TRUE(run(facade().getPlaybackMode(record)).isSuccess());
    // Both queries must report exactly these six progress values in this order. The list is
    // compared as a whole, so any added, removed or reordered report breaks it.
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.01, 1.0, 1.0, 0.7, 1.0}));
    progress.clear();
    ASSERT_TRUE(run(facade().getRecordMode(record)).isSuccess());
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.01, 1.0, 1.0, 0.7, 1.0}));
}

TEST_F(FacadeTransport, RecordModesAreReadByTheirNames)
{
    // A fresh session reads normal. Only one GetRecordMode has been sent since the reset, with an
    // empty object as its body.
    EXPECT_EQ(run(facade().getRecordMode({})).result(), RecordMode::normal);
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::GetRecordMode)), std::vector<std::string>{"{}"});

    struct Case {
        std::string body;
        std::optional<RecordMode> mode;
        std::string error;
    };
    // RM_Overdub is not among the recognised names, so it reads as unknown instead of failing.
    const std::vector<Case> cases = {
        {R"({"current_setting":"RM_QuickPunch"})", RecordMode::quickPunch, ""},
        {R"({"current_setting":"RM_DestructivePunch"})", RecordMode::destructivePunch, ""},
        {R"({"current_setting":"RM_Overdub"})", RecordMode::unknown, ""},
        {"{}", std::nullopt, "Error record mode: Missing required member \"current_setting\""},
        {R"({"current_setting":true})", std::nullopt,
         "Error record mode: Expected a text for \"current_setting\", got boolean true"},
    };
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetRecordMode), {answerWithBody(c.body)});
        const auto result = run(facade().getRecordMode({}));
        // A case with a mode expects that value as the result. A case without one expects the
        // exact error text.
        if (c.mode)
            EXPECT_EQ(result.result(), c.mode) << c.body;
        else
            EXPECT_EQ(result.error(), c.error) << c.body;
    }
    sim().inject(id(CommandId::GetRecordMode), {failedAnswer("E")});
    EXPECT_EQ(run(facade().getRecordMode({})).error(), "GetRecordMode failed with error: E");
}

TEST_F(FacadeTransport, TempoIsSetAbsolutelyOrRelativelyWithAPointInItsText)
{
    const auto tempo = [] {
        const auto result = run(facade().getTempo({}));
        EXPECT_TRUE(result.isSuccess()) << result.error().value_or("");
        return result.result().value_or(0.0);
    };
    // Tempo goes through scripts, not PTSL commands, and a new session starts at 120.
    EXPECT_EQ(tempo(), 120.0);

    struct Step {
        double value;
        bool absolute;
        const char* script;
        const char* argument;
        double tempoAfter;
    };
    // The argument text always carries a decimal point: 120 becomes "120.0" and -5 becomes "-5.0",
    // while 97.5 and 0.25 keep their digits. Relative steps add to the current tempo: 120 - 5 =
    // 115, then 115 + 0.25 = 115.25.
    const Step steps[] = {
        {97.5, true, "SetAbsoluteTempo", "97.5", 97.5},
        {120, true, "SetAbsoluteTempo", "120.0", 120.0},
        {-5, false, "SetRelativeTempo", "-5.0", 115.0},
        {0.25, false, "SetRelativeTempo", "0.25", 115.25},
    };
    for (const auto& step : steps) {
        const auto result = run(facade().setTempo(step.value, step.absolute, {}));
        ASSERT_TRUE(result.isSuccess()) << step.argument << ": " << result.error().value_or("");
        // The last script logged must be the tempo script that was just run.
        const auto script = sim().scriptLog().back();
        EXPECT_EQ(script.name, step.script);
        EXPECT_EQ(script.args, std::vector<std::string>{step.argument});
        EXPECT_EQ(tempo(), step.tempoAfter);
    }
}

TEST_F(FacadeTransport, ATempoThatIsNoFiniteNumberRunsNoScript)
{
    // NaN and both infinities are rejected before any script runs.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        const auto result = run(facade().setTempo(bad, true, {}));
        EXPECT_EQ(result.error(), "Invalid tempo: the tempo must be a finite number");
    }
    // The only scripts allowed in the log since the reset are BringProToolsFrontMost runs.
    for (const auto& script : sim().scriptLog())
        EXPECT_EQ(script.name, "BringProToolsFrontMost");
}

TEST_F(FacadeTransport, TheHostRefusesATempoOutOfRange)
{
    // 2000 passes the facade's check but the host refuses it, and the tempo stays at 120.
    const auto result = run(facade().setTempo(2000, true, {}));
    ASSERT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.error()->starts_with("AppleScript execution failed: Tempo out of range")) << *result.error();
    EXPECT_EQ(run(facade().getTempo({})).result(), 120.0);
}

TEST_F(FacadeTransport, TheTempoScriptsOutputIsReadAsANumber)
{
    // Surrounding spaces and the newline are ignored, so "  128.5 \n" reads as 128.5.
    sim().injectScript("GetTempo", {dawsim::ScriptAnswer{0, "  128.5 \n", "", 0}});
    EXPECT_EQ(run(facade().getTempo({})).result(), 128.5);

    // A word, an empty line, a number followed by a unit, and "nan" all throw FormatError.
    for (const char* output : {"fast\n", "\n", "120 bpm", "nan"}) {
        sim().injectScript("GetTempo", {dawsim::ScriptAnswer{0, output, "", 0}});
        EXPECT_THROW(run(facade().getTempo({})), FormatError) << output;
    }

    // With a nonzero first field, the error carries the third field's text after the AppleScript
    // prefix.
    sim().injectScript("GetTempo", {dawsim::ScriptAnswer{1, "", "no edit window", 0}});
    EXPECT_EQ(run(facade().getTempo({})).error(), "AppleScript execution failed: no edit window");
}

TEST_F(FacadeTransport, CountOffBarsGoAsAWholeNumber)
{
    // Count-off bars go as a whole number, "4", without the decimal point that tempo arguments
    // get.
    ASSERT_TRUE(run(facade().setCountoffBars(4, {})).isSuccess());
    EXPECT_EQ(sim().scriptLog().back().name, "SetCountoffBars");
    EXPECT_EQ(sim().scriptLog().back().args, std::vector<std::string>{"4"});
    EXPECT_EQ(FacadeTestBed::state()["session"]["count_off_bars"], 4);

    // The host refuses 100, and the error keeps the host's trailing newline. The stored count
    // stays at 4.
    const auto refused = run(facade().setCountoffBars(100, {}));
    EXPECT_EQ(refused.error(), "AppleScript execution failed: Count-off bars out of range: 100\n");
    EXPECT_EQ(FacadeTestBed::state()["session"]["count_off_bars"], 4);
}

TEST_F(FacadeTransport, WithoutASessionTheTransportFails)
{
    // With the session closed, PTSL commands fail with their command-name prefix, while the tempo
    // script reports its own message.
    ASSERT_TRUE(run(facade().closeSession(false, {})).isSuccess());
    const auto played = run(facade().startPlayback({}));
    ASSERT_FALSE(played.isSuccess());
    EXPECT_TRUE(played.error()->starts_with("StartPlayback failed with error: ")) << *played.error();
    EXPECT_TRUE(run(facade().stopPlayback({})).error()->starts_with("StopPlayback failed with error: "));
    EXPECT_TRUE(run(facade().stopRecording({})).error()->starts_with("StopRecording failed with error: "));
    EXPECT_TRUE(run(facade().enableLoopPlayback(true, {})).error()->starts_with("SetPlaybackMode failed with error: "));
    EXPECT_EQ(run(facade().getTempo({})).error(), "AppleScript execution failed: No session is open\n");
}

} // namespace
