// Timeline selection, markers, counter, navigation and zoom of the Pro Tools facade, end to end
// through the ptsl bridge and the osascript stand-in against the DAW simulator.

#include "protools/facade/ProToolsFacade.h"

#include "support/LogCapture.h"
#include "FacadeTestBed.h"
#include "core/errors/AppError.h"
#include "protools/ptsl/CommandId.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

// Drives the facade's timeline operations against the simulator, with a Song session created
// before each test. Edits to one part of the selection are checked by injecting the selection the
// host reports, then comparing the single GetTimelineSelection read and SetTimelineSelection
// write. Other tests let the simulator keep the selection in samples and read it back as bars,
// samples or minutes and seconds, across a tempo change and host refusals. Markers, the main
// counter format, navigation and zoom are checked through request bodies, the script log and the
// stored state. This helper builds a bars location, with beat 1 and tick 0 by default.
TimelineLocation bars(std::int64_t bar, std::int64_t beat = 1, std::int64_t tick = 0)
{
    return TimelineLocation::fromBarBeat(bar, beat, tick);
}

// Minutes are always 0, so time(24) is "0:24.000" and time(1, 500) is 1.5 seconds.
TimelineLocation time(std::int64_t seconds, std::int64_t milliseconds = 0)
{
    return TimelineLocation::fromMinutesSeconds(0, seconds, milliseconds);
}

// What Pro Tools answers GetTimelineSelection with.
std::string selectionAnswer(const std::string& in, const std::string& out, const std::string& preRoll,
                            const std::string& postRoll, bool preRollOn, bool postRollOn)
{
    // The roll flags are sent as JSON booleans, the only form the reader takes as true. An answer
    // holding "TB_True" reads as off.
    return OJson{{"in_time", in},
                 {"out_time", out},
                 {"pre_roll_start_time", preRoll},
                 {"post_roll_stop_time", postRoll},
                 {"pre_roll_enabled", preRollOn},
                 {"post_roll_enabled", postRollOn}}
        .dump();
}

// The SetTimelineSelection message that the facade is expected to send.
OJson selectionWritten(const std::string& in, const std::string& out, const std::string& preRoll,
                       const std::string& postRoll, bool preRollOn, bool postRollOn, const std::string& type)
{
    // The play start marker always repeats the in time, and the flags are written as TB_True and
    // TB_False, unlike the booleans used in answers.
    return {{"play_start_marker_time", in},
            {"in_time", in},
            {"out_time", out},
            {"pre_roll_start_time", preRoll},
            {"post_roll_stop_time", postRoll},
            {"pre_roll_enabled", preRollOn ? "TB_True" : "TB_False"},
            {"post_roll_enabled", postRollOn ? "TB_True" : "TB_False"},
            {"location_type", type}};
}

// Each test starts from a reset simulator with Song created and open, so timeline commands have a
// session to act on.
class FacadeTimeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FacadeTestBed::start(); }
    static void TearDownTestSuite() { FacadeTestBed::stop(); }
    void SetUp() override
    {
        sim().reset();
        test::createSessionOrFail("Song");
    }

    static dawsim::DawSimProcess& sim() { return FacadeTestBed::sim(); }
    static ProToolsFacade& facade() { return FacadeTestBed::facade(); }
};

// ---- moving the selection ----

struct MoveCase {
    // One selection edit holds the answer to inject, the call, the location kind the read must ask
    // for, and then either the whole selection expected in the write or the error text when
    // nothing is written.
    std::string name;
    std::string current;                                   // the selection Pro Tools reports
    std::function<QCoro::Task<CommandResult<void>>()> move; // the operation
    std::string readType;                                  // location_type of the read
    std::optional<OJson> written;                          // nothing: no write
    std::string error;                                     // failure text when nothing is written
};

std::vector<MoveCase> moveCases()
{
    // In at 5, out at 9, pre-roll from 3 and post-roll to 10, with pre-roll on: a 2-bar pre-roll
    // and a 1-bar post-roll.
    const std::string base = selectionAnswer("5|1|0", "9|1|0", "3|1|0", "10|1|0", true, false);
    const std::string bb = "TLType_BarsBeats";
    auto& f = FacadeTestBed::facade();
    // Rolls keep their lengths as the selection moves. Start 12 lies past out 9, so out follows to
    // 12, the pre-roll starts at 10 and the post-roll ends at 13. End 3 lies before in 5, giving
    // 3, 3, 1 and 4. Start 2 would put the pre-roll at bar 0, so it is held at bar 1, while a
    // 2-bar pre-roll duration from bar 2 is written as 0|1|0. Post-roll durations add to out: 9+2
    // gives 11, and 20 s plus 1.5 s gives 0:21.500.
    return {
        {"start later keeps the rolls' lengths", base, [&f] { return f.setTimelineStartLocation(bars(7), {}); }, bb,
         selectionWritten("7|1|0", "9|1|0", "5|1|0", "10|1|0", true, false, bb), ""},
        {"start earlier holds the pre-roll at the origin", base,
         [&f] { return f.setTimelineStartLocation(bars(2), {}); }, bb,
         selectionWritten("2|1|0", "9|1|0", "1|1|0", "10|1|0", true, false, bb), ""},
        {"start past the end closes the selection", base, [&f] { return f.setTimelineStartLocation(bars(12), {}); },
         bb, selectionWritten("12|1|0", "12|1|0", "10|1|0", "13|1|0", true, false, bb), ""},
        {"end before the start closes the selection", base, [&f] { return f.setTimelineEndLocation(bars(3), {}); },
         bb, selectionWritten("3|1|0", "3|1|0", "1|1|0", "4|1|0", true, false, bb), ""},
        {"end later moves the post-roll", base, [&f] { return f.setTimelineEndLocation(bars(12), {}); }, bb,
         selectionWritten("5|1|0", "12|1|0", "3|1|0", "13|1|0", true, false, bb), ""},
        {"start in minutes and seconds", selectionAnswer("0:10.000", "0:20.000", "0:08.000", "0:21.500", false, true),
         [&f] { return f.setTimelineStartLocation(time(1), {}); }, "TLType_MinSecs",
         selectionWritten("0:01.000", "0:20.000", "0:00.000", "0:21.500", false, true, "TLType_MinSecs"), ""},
        {"start before the origin", selectionAnswer("240000", "480000", "200000", "500000", false, false),
         [&f] { return f.setTimelineStartLocation(TimelineLocation::fromSample(-5), {}); }, "TLType_Samples",
         std::nullopt, "Start location cannot be negative or invalid"},
        {"end before the origin", selectionAnswer("240000", "480000", "200000", "500000", false, false),
         [&f] { return f.setTimelineEndLocation(TimelineLocation::fromSample(-1), {}); }, "TLType_Samples",
         std::nullopt, "End location cannot be negative or invalid"},
        {"pre-roll longer than the time before the start",
         selectionAnswer("2|1|0", "4|1|0", "1|1|0", "5|1|0", true, true),
         [&f] { return f.setPreRollDuration(bars(2), {}); }, bb,
         selectionWritten("2|1|0", "4|1|0", "0|1|0", "5|1|0", true, true, bb), ""},
        {"post-roll of two bars", base, [&f] { return f.setPostRollDuration(bars(2), {}); }, bb,
         selectionWritten("5|1|0", "9|1|0", "3|1|0", "11|1|0", true, false, bb), ""},
        {"post-roll in seconds", selectionAnswer("0:10.000", "0:20.000", "0:08.000", "0:21.500", false, false),
         [&f] { return f.setPostRollDuration(time(1, 500), {}); }, "TLType_MinSecs",
         selectionWritten("0:10.000", "0:20.000", "0:08.000", "0:21.500", false, false, "TLType_MinSecs"), ""},
        {"post-roll switched on", base, [&f] { return f.enablePostRoll(true, {}); }, bb,
         selectionWritten("5|1|0", "9|1|0", "3|1|0", "10|1|0", true, true, bb), ""},
        {"pre-roll switched off", base, [&f] { return f.enablePreRoll(false, {}); }, bb,
         selectionWritten("5|1|0", "9|1|0", "3|1|0", "10|1|0", false, false, bb), ""},
    };
}

TEST_F(FacadeTimeline, MovingAPartOfTheSelectionReadsItAndWritesItWhole)
{
    for (const auto& c : moveCases()) {
        sim().reset();
        sim().inject(id(CommandId::GetTimelineSelection), {answerWithBody(c.current)});
        // The written selection is checked as sent; the host's own checks are tested elsewhere.
        sim().inject(id(CommandId::SetTimelineSelection), {answerWithBody("")});
        const auto result = run(c.move());

        const auto reads = FacadeTestBed::bodies(id(CommandId::GetTimelineSelection));
        ASSERT_EQ(reads.size(), 1u) << c.name;
        // The read asks only for the location kind of the new value.
        EXPECT_EQ(OJson::parse(reads[0]), (OJson{{"location_type", c.readType}})) << c.name;
        const auto writes = FacadeTestBed::bodies(id(CommandId::SetTimelineSelection));
        // A case that writes must succeed and send exactly one whole selection. A case that does
        // not write must fail with its own text and send nothing.
        if (c.written) {
            EXPECT_TRUE(result.isSuccess()) << c.name << ": " << result.error().value_or("");
            ASSERT_EQ(writes.size(), 1u) << c.name;
            EXPECT_EQ(OJson::parse(writes[0]), *c.written) << c.name;
        } else {
            EXPECT_EQ(result.error(), c.error) << c.name;
            EXPECT_TRUE(writes.empty()) << c.name;
        }
    }
}

TEST_F(FacadeTimeline, ASelectionThatBreaksTheRulesRaisesAndIsNotSent)
{
    // Samples 100 to 200, pre-roll from 50. A pre-roll duration of -10 would place the pre-roll
    // start at 110, after the in point, so the facade throws ArgumentError before any write.
    sim().inject(id(CommandId::GetTimelineSelection), {answerWithBody(selectionAnswer("100", "200", "50", "300", false,
                                                                                      false))});
    try {
        run(facade().setPreRollDuration(TimelineLocation::fromSample(-10), {}));
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()), "Pre-roll must be less than or equal to start position");
    }
    EXPECT_TRUE(FacadeTestBed::bodies(id(CommandId::SetTimelineSelection)).empty());
}

TEST_F(FacadeTimeline, AFailedReadSendsNothingAndIsLogged)
{
    struct Case {
        const char* operation;
        std::function<QCoro::Task<CommandResult<void>>()> call;
    };
    auto& f = facade();
    // Every selection edit reads the selection first. A failed read stops each of them with the
    // same short error and one log line naming the operation.
    const std::vector<Case> cases = {
        {"setTimelineStartLocation", [&f] { return f.setTimelineStartLocation(bars(2), {}); }},
        {"setTimelineEndLocation", [&f] { return f.setTimelineEndLocation(bars(2), {}); }},
        {"enablePreRoll", [&f] { return f.enablePreRoll(true, {}); }},
        {"enablePostRoll", [&f] { return f.enablePostRoll(true, {}); }},
        {"setPreRollDuration", [&f] { return f.setPreRollDuration(bars(2), {}); }},
        {"setPostRollDuration", [&f] { return f.setPostRollDuration(bars(2), {}); }},
    };
    test::LogCapture log;
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetTimelineSelection), {failedAnswer(R"({"command_error_type":"PT_Busy"})")});
        // The failed answer reads as a Null response. The log line carries this detail, while the
        // returned error stays short.
        EXPECT_EQ(run(c.call()).error(), "Failed to get timeline selection") << c.operation;
        EXPECT_EQ(log.countLinesStartingWith(std::string("Protools Facade - ") + c.operation
                                             + " - Failed to get timeline selection: Unexpected response format "
                                               "from GetTimelineSelection: Null"),
                  1)
            << c.operation;
    }
    // None of the six operations sent a write.
    EXPECT_TRUE(FacadeTestBed::bodies(id(CommandId::SetTimelineSelection)).empty());
}

TEST_F(FacadeTimeline, TheHostKeepsTheSelectionInSamplesAndReportsItInAnyKind)
{
    ASSERT_TRUE(run(facade().setTimelineSelection(TimelineSelection(bars(5), bars(9), bars(3), bars(10), true, false),
                                                  {}))
                    .isSuccess());
    // The simulator stores the selection in samples. Moving the end to bar 12 pushes the post-roll
    // end to 13, keeping its length of 1 bar.
    ASSERT_TRUE(run(facade().setTimelineEndLocation(bars(12), {})).isSuccess());

    const auto inBars = run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {}));
    ASSERT_TRUE(inBars.isSuccess()) << inBars.error().value_or("");
    EXPECT_EQ(*inBars.result(), TimelineSelection(bars(5), bars(12), bars(3), bars(13), true, false));

    // 120 bpm at 48 kHz: bar 5 starts 8 seconds, 384000 samples in.
    const auto inSamples = run(facade().getTimelineSelection(TimelineLocationType::samples, {}));
    ASSERT_TRUE(inSamples.isSuccess());
    EXPECT_EQ(inSamples.result()->start(), TimelineLocation::fromSample(384000));
    // Bar 12 is 11 bars in, and 11 × 96000 is 1056000.
    EXPECT_EQ(inSamples.result()->end(), TimelineLocation::fromSample(1056000));
    const auto inTime = run(facade().getTimelineSelection(TimelineLocationType::minutesSeconds, {}));
    ASSERT_TRUE(inTime.isSuccess());
    EXPECT_EQ(inTime.result()->start(), time(8));
    // The post-roll ends at bar 13, which is 12 bars of 2 seconds each: 24 seconds.
    EXPECT_EQ(inTime.result()->postRoll(), time(24));
}

TEST_F(FacadeTimeline, ATempoChangeMovesBarsButNotTime)
{
    ASSERT_TRUE(run(facade().setTimelineSelection(TimelineSelection(bars(5), bars(9), bars(3), bars(10), false, false),
                                                  {}))
                    .isSuccess());
    ASSERT_TRUE(run(facade().setTempo(60, true, {})).isSuccess());
    // Bar 5 was 8 seconds in; at 60 bpm a bar lasts 4 seconds.
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {})).result(),
              TimelineSelection(bars(3), bars(5), bars(2), bars(5, 3), false, false));
    // Counted in time, the selection stays at 8, 16, 4 and 18 seconds. In 4-second bars, 16 s is
    // bar 5 and 18 s is half a bar later, at bar 5 beat 3.
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::minutesSeconds, {})).result(),
              TimelineSelection(time(8), time(16), time(4), time(18), false, false));
}

TEST_F(FacadeTimeline, TheHostRefusesAPreRollBeforeTheSessionStart)
{
    ASSERT_TRUE(run(facade().setTimelineSelection(TimelineSelection(bars(2), bars(4), bars(1), bars(5), true, true),
                                                  {}))
                    .isSuccess());
    // A 2-bar pre-roll from bar 2 would start at bar 0. The facade sends it, the host refuses it,
    // and the stored pre-roll start stays at bar 1.
    const auto result = run(facade().setPreRollDuration(bars(2), {}));
    ASSERT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.error()->starts_with("SetTimelineSelection failed with error: ")) << *result.error();
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["selection"]["pre_roll_start_bars"], "1|1|0");
}

TEST_F(FacadeTimeline, SelectionAnswersAreReadInTheRequestedKind)
{
    struct Case {
        std::string name;
        std::string answer;
        TimelineLocationType type;
        std::optional<TimelineSelection> selection;
        std::string error; // failure text, or the message raised when it starts with "raises "
    };
    // Missing members default to the bars texts 1|1|0 for in and pre-roll and 2|1|0 for out and
    // post-roll, whatever kind was asked for. A samples read therefore throws on the default end.
    // Only a boolean true switches a roll on. A non-object answer fails with its JSON type named,
    // and a pre-roll after the in point throws.
    const std::vector<Case> cases = {
        {"all defaults in bars", "{}", TimelineLocationType::barsBeats,
         TimelineSelection(bars(1), bars(2), bars(1), bars(2), false, false), ""},
        {"no end in bars", R"({"in_time":"1|1|0","pre_roll_start_time":"1|1|0","post_roll_stop_time":"3|1|0"})",
         TimelineLocationType::barsBeats, TimelineSelection(bars(1), bars(2), bars(1), bars(3), false, false), ""},
        {"switches only when boolean true",
         R"({"in_time":"1","out_time":"2","pre_roll_start_time":"0","post_roll_stop_time":"3",)"
         R"("pre_roll_enabled":"TB_True","post_roll_enabled":true})",
         TimelineLocationType::samples,
         TimelineSelection(TimelineLocation::fromSample(1), TimelineLocation::fromSample(2),
                           TimelineLocation::fromSample(0), TimelineLocation::fromSample(3), false, true),
         ""},
        {"no end in samples", R"({"in_time":"1","pre_roll_start_time":"0","post_roll_stop_time":"3"})",
         TimelineLocationType::samples, std::nullopt, "raises Invalid samples location: \"2|1|0\""},
        {"a list", "[1]", TimelineLocationType::barsBeats, std::nullopt,
         "Unexpected response format from GetTimelineSelection: List"},
        {"a text", R"("5|1|0")", TimelineLocationType::barsBeats, std::nullopt,
         "Unexpected response format from GetTimelineSelection: String"},
        {"pre-roll after the start", R"({"in_time":"2|1|0","pre_roll_start_time":"3|1|0"})",
         TimelineLocationType::barsBeats, std::nullopt, "raises Pre-roll must be less than or equal to start position"},
    };
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetTimelineSelection), {answerWithBody(c.answer)});
        // Some answers make the read throw instead of fail. The catch prefixes "raises " so that
        // both outcomes compare against the one error field.
        try {
            const auto result = run(facade().getTimelineSelection(c.type, {}));
            if (c.selection) {
                ASSERT_TRUE(result.isSuccess()) << c.name << ": " << result.error().value_or("");
                EXPECT_EQ(*result.result(), *c.selection) << c.name;
            } else {
                EXPECT_EQ(result.error(), c.error) << c.name;
            }
        } catch (const ArgumentError& e) {
            EXPECT_EQ("raises " + std::string(e.what()), c.error) << c.name;
        }
    }

    // A failed request leaves nothing to read, so it reports a Null response rather than the
    // host's error.
    sim().inject(id(CommandId::GetTimelineSelection), {failedAnswer("E")});
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {})).error(),
              "Unexpected response format from GetTimelineSelection: Null");
}

TEST_F(FacadeTimeline, KindsWithoutLocationsAreNotServed)
{
    // The simulator has no time code selection, so this read fails like a failed request, although
    // the request still names TLType_TimeCode.
    const auto result = run(facade().getTimelineSelection(TimelineLocationType::timeCode, {}));
    EXPECT_EQ(result.error(), "Unexpected response format from GetTimelineSelection: Null");
    EXPECT_EQ(OJson::parse(FacadeTestBed::bodies(id(CommandId::GetTimelineSelection)).at(0)),
              (OJson{{"location_type", "TLType_TimeCode"}}));
}

// ---- markers and counter ----

TEST_F(FacadeTimeline, MarkersAreCreatedWithTheirOwnKindsAndListedInTheCountersFormat)
{
    // A marker without an end is sent as TP_Marker. With an end it becomes TP_Selection and
    // carries end_time. Each time is sent in the kind it was given in.
    ASSERT_TRUE(run(facade().createMarker("Verse", bars(5), std::nullopt, {})).isSuccess());
    ASSERT_TRUE(run(facade().createMarker("Solo", time(20), time(24), {})).isSuccess());
    const auto sent = FacadeTestBed::bodies(id(CommandId::CreateMemoryLocation));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(OJson::parse(sent[0]), (OJson{{"name", "Verse"},
                                            {"start_time", "5|1|0"},
                                            {"time_properties", "TP_Marker"},
                                            {"reference", "MLR_Absolute"},
                                            {"location", "MLC_MainRuler"}}));
    EXPECT_EQ(OJson::parse(sent[1]), (OJson{{"name", "Solo"},
                                            {"start_time", "0:20.000"},
                                            {"end_time", "0:24.000"},
                                            {"time_properties", "TP_Selection"},
                                            {"reference", "MLR_Absolute"},
                                            {"location", "MLC_MainRuler"}}));

    test::LogCapture log;
    auto markers = run(facade().getMarkers({}));
    ASSERT_TRUE(markers.isSuccess()) << markers.error().value_or("");
    // Markers are listed in the counter's format, which is bars by default. At 2 seconds a bar, 20
    // s is bar 11 and 24 s is bar 13.
    EXPECT_EQ(*markers.result(),
              (std::vector<Marker>{{1, "Verse", bars(5), std::nullopt}, {2, "Solo", bars(11), bars(13)}}));
    EXPECT_EQ(log.countLinesStartingWith("ProToolsFacade: getMarkers"), 1);
    EXPECT_EQ(log.countLinesStartingWith("ProTools: Retrieved 2 markers"), 1);
    // The marker list is requested with an empty body.
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::GetMemoryLocations)), std::vector<std::string>{""});

    ASSERT_TRUE(run(facade().setMainCounterFormat(TimelineLocationType::minutesSeconds, {})).isSuccess());
    EXPECT_EQ(FacadeTestBed::bodies(id(CommandId::SetMainCounterFormat)),
              std::vector<std::string>{"{\n  \"location_type\": \"TLType_MinSecs\"\n}"});
    // Once the counter shows minutes and seconds, the same markers come back as times: bar 5 is 8
    // s in.
    markers = run(facade().getMarkers({}));
    EXPECT_EQ(*markers.result(),
              (std::vector<Marker>{{1, "Verse", time(8), std::nullopt}, {2, "Solo", time(20), time(24)}}));
}

TEST_F(FacadeTimeline, TheHostRefusesCounterFormatsItCannotShow)
{
    // The host refuses time code for the counter, and the stored format stays bars and beats.
    const auto result = run(facade().setMainCounterFormat(TimelineLocationType::timeCode, {}));
    ASSERT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.error()->starts_with("SetMainCounterFormat failed with error: ")) << *result.error();
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["counter_format"], "TLType_BarsBeats");
}

TEST_F(FacadeTimeline, AMalformedMarkerListAndAFailedRequestAreFailures)
{
    struct Case {
        std::string answer;
        std::string error;
    };
    // A single malformed entry or a wrong shape fails the whole list. The detail follows the
    // arrow, and the same text is logged once.
    const std::vector<Case> cases = {
        {R"({"memory_locations":[{"number":"one","name":"A","start_time":"1|1|0"}]})",
         "Failed to parse memory locations → Expected an integer for \"number\", got string \"one\""},
        {R"({"memory_locations":[{"number":1,"start_time":"1|1|0"}]})",
         "Failed to parse memory locations → Missing required member \"name\""},
        {R"({"memory_locations":[{"number":1,"name":"A","start_time":"1|x|0"}]})",
         "Failed to parse memory locations → Invalid bars|beats|ticks location: \"1|x|0\""},
        {R"({"memory_locations":5})",
         "Failed to parse memory locations → Expected a list for \"memory_locations\", got integer 5"},
        {"[]", "Failed to parse memory locations → Expected an object for \"memory_locations\", got array"},
    };
    test::LogCapture log;
    for (const auto& c : cases) {
        sim().inject(id(CommandId::GetMemoryLocations), {answerWithBody(c.answer)});
        EXPECT_EQ(run(facade().getMarkers({})).error(), c.error) << c.answer;
        // Strips the shared prefix, so the log check can reuse each case's detail text.
        const std::string detail = c.error.substr(std::string("Failed to parse memory locations → ").size());
        EXPECT_EQ(log.countLinesStartingWith("ProTools: Failed to parse memory locations → " + detail), 1);
    }

    // An answer without memory_locations is an empty list, while a failed request is a failure
    // that holds no result.
    sim().inject(id(CommandId::GetMemoryLocations), {answerWithBody("{}")});
    EXPECT_EQ(run(facade().getMarkers({})).result(), std::vector<Marker>{});
    sim().inject(id(CommandId::GetMemoryLocations), {failedAnswer("E")});
    const auto failed = run(facade().getMarkers({}));
    EXPECT_FALSE(failed.isSuccess()) << "a failed request is not a session without markers";
    EXPECT_TRUE(failed.error()->starts_with("GetMarkers failed with error: ")) << *failed.error();
    EXPECT_FALSE(failed.result().has_value());
}

// ---- navigation and zoom ----

TEST_F(FacadeTimeline, GoingToTheSessionStartCollapsesTheSelectionThere)
{
    ASSERT_TRUE(run(facade().setTimelineSelection(TimelineSelection(bars(5), bars(9), bars(3), bars(10), true, false),
                                                  {}))
                    .isSuccess());
    // Going to the session start runs a script without arguments. It collapses in and out to bar
    // 1, holds the pre-roll start at bar 1, keeps the 1-bar post-roll (ending at bar 2) and leaves
    // both flags as they were.
    ASSERT_TRUE(run(facade().navigateToSessionStart({})).isSuccess());
    EXPECT_EQ(sim().scriptLog().back().name, "NavigateToSessionStart");
    EXPECT_TRUE(sim().scriptLog().back().args.empty());
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {})).result(),
              TimelineSelection(bars(1), bars(1), bars(1), bars(2), true, false));

    // No clips, so no later region: the insertion stays.
    ASSERT_TRUE(run(facade().navigateToNextRegion({})).isSuccess());
    EXPECT_EQ(sim().scriptLog().back().name, "NavigateToNextRegion");
    EXPECT_TRUE(sim().scriptLog().back().args.empty());
}

TEST_F(FacadeTimeline, ZoomRunsItsScriptWithDimensionDirectionAndSteps)
{
    // Zoom sends dimension, direction and step count as text arguments to one script. The stored
    // levels end at 7 horizontal and 12 vertical.
    ASSERT_TRUE(run(facade().zoomOutTimeline(ZoomDimension::horizontal, 3, {})).isSuccess());
    EXPECT_EQ(sim().scriptLog().back().name, "ChangeTimelineZoom");
    EXPECT_EQ(sim().scriptLog().back().args, (std::vector<std::string>{"horizontal", "out", "3"}));
    ASSERT_TRUE(run(facade().zoomInTimeline(ZoomDimension::vertical, 2, {})).isSuccess());
    EXPECT_EQ(sim().scriptLog().back().args, (std::vector<std::string>{"vertical", "in", "2"}));
    const auto zoom = FacadeTestBed::state()["session"]["open"]["zoom"];
    EXPECT_EQ(zoom["horizontal"], 7);
    EXPECT_EQ(zoom["vertical"], 12);

    // The script refuses a step count of 0, and its error text keeps the trailing newline.
    const auto refused = run(facade().zoomInTimeline(ZoomDimension::vertical, 0, {}));
    EXPECT_EQ(refused.error(), "AppleScript execution failed: Zoom steps out of range: 0\n");
}

} // namespace
