/*
 * Drives single commands against RecordingDAWFacade, a fake that answers operations as scripted
 * and records every call with its arguments. Each test scripts answers with script before building
 * the command, runs execute() to completion through run, and then reads the results. operations()
 * gives the order of facade calls and calls()[i].arguments what a call received. Operations left
 * unscripted get a default answer that the commands take as success. Cases cover precondition
 * checks that stop a command early, helper steps whose failure a command tolerates, and the JSON
 * that arguments() exposes.
 */
#include "daw/fakes/RecordingDAWFacade.h"

#include "daw/commands/AllCommands.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using Operations = std::vector<std::string>;

// Same Track builder as the result tests: id is "id-" plus the name and is formed before the name
// is moved.
Track track(std::string name, TrackType type)
{
    Track t;
    t.id = "id-" + name;
    t.name = std::move(name);
    t.type = type;
    return t;
}

// ---- CreateClickTrackCommand ----

struct ClickCase {
    std::string name;
    std::optional<std::vector<Track>> tracks; // absent: the track query fails
    // Whether createClickTrack is expected to follow getTracks; when false, the preconditions
    // error is expected instead.
    bool runs;
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class CreateClickTrackTest : public ::testing::TestWithParam<ClickCase> { };

// The command reads the tracks first and skips only when an aux track's name contains "click" in
// any letter case. "My CLICKtrack 2" as aux skips, while an audio track named "click" or an aux
// named "Reverb" does not. When the tracks can't be read it goes ahead. A skip fails with an error
// quoting the class name and makes no further call.
TEST_P(CreateClickTrackTest, SkipsOnlyWhenAnAuxClickTrackExists)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    if (GetParam().tracks)
        fake->script("getTracks", FakeAnswer::withValue(*GetParam().tracks));
    else
        fake->script("getTracks", FakeAnswer::failure("no session"));
    CreateClickTrackCommand command(fake);

    const auto result = run(command.execute());

    if (GetParam().runs) {
        EXPECT_TRUE(result.isSuccess());
        EXPECT_EQ(fake->operations(), (Operations{"getTracks", "createClickTrack"}));
    } else {
        EXPECT_EQ(result.error(), "Command \"CreateClickTrackCommand\" preconditions not met");
        EXPECT_EQ(fake->operations(), (Operations{"getTracks"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateClickTrackTest,
    ::testing::Values(ClickCase{"NoTracks", std::vector<Track>{}, true},
                      ClickCase{"AuxClick", std::vector<Track>{track("Click", TrackType::aux)}, false},
                      ClickCase{"AuxClickAnyCaseAnywhere", std::vector<Track>{track("My CLICKtrack 2", TrackType::aux)},
                                false},
                      ClickCase{"AudioTrackNamedClick", std::vector<Track>{track("click", TrackType::audio)}, true},
                      ClickCase{"OtherAuxTracks", std::vector<Track>{track("Reverb", TrackType::aux)}, true},
                      ClickCase{"TracksUnreadable", std::nullopt, true}),
    [](const auto& info) { return info.param.name; });

// ---- LoadTrackPresetCommand ----

TEST(LoadTrackPresetCommandTest, HandsTheSessionTracksOn)
{
    // LoadTrackPresetCommand reads the session tracks and hands them to its second call,
    // loadTrackPreset, as a "tracks" array of each track's toJson.
    auto fake = std::make_shared<RecordingDAWFacade>();
    const std::vector<Track> tracks{track("Vox", TrackType::audio)};
    fake->script("getTracks", FakeAnswer::withValue(tracks));
    LoadTrackPresetCommand command(fake, "Vox", TrackType::audio, "/p.tfx");
    EXPECT_TRUE(run(command.execute()).isSuccess());
    ASSERT_EQ(fake->calls().size(), 2u);
    EXPECT_EQ(fake->calls()[1].arguments.at("tracks"), Json::array({tracks[0].toJson()}));
}

TEST(LoadTrackPresetCommandTest, GoesOnWithNoTracksWhenTheyCannotBeRead)
{
    // A failed track read does not stop the command: the preset call still happens, with an empty
    // "tracks" array, and the result is success.
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTracks", FakeAnswer::failure("no session"));
    LoadTrackPresetCommand command(fake, "Vox", TrackType::audio, "/p.tfx");
    EXPECT_TRUE(run(command.execute()).isSuccess());
    EXPECT_EQ(fake->operations(), (Operations{"getTracks", "loadTrackPreset"}));
    EXPECT_EQ(fake->calls()[1].arguments.at("tracks"), Json::array());
}

// ---- RecordEnableTracksCommand ----

TEST(RecordEnableTracksCommandTest, NoTrackNameIsAFailureNotACrash)
{
    // An empty list of track names fails before any facade call is made.
    auto fake = std::make_shared<RecordingDAWFacade>();
    RecordEnableTracksCommand command(fake, {}, TrackType::audio, true);
    const auto result = run(command.execute());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "No track name given");
    EXPECT_TRUE(fake->calls().empty());
}

// ---- SelectSongStartToEndCommand ----

struct SongCase {
    std::string name;
    FakeAnswer tracksAnswer;
    // When absent, selectTracksByName stays unscripted and gets the fake's default successful
    // answer.
    std::optional<FakeAnswer> selectAnswer;
    Operations operations;
};

void PrintTo(const SongCase& c, std::ostream* out)
{
    *out << c.name;
}

class SelectSongStartToEndTest : public ::testing::TestWithParam<SongCase> { };

// Tracks are selected by name only when getTracks returns a non-empty list. The song-start-to-end
// selection always follows. The command reports success even when the track selection is refused
// or the tracks can't be read.
TEST_P(SelectSongStartToEndTest, SelectsAllTracksWhenThereAreAnyAndRunsAnyway)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTracks", GetParam().tracksAnswer);
    if (GetParam().selectAnswer)
        fake->script("selectTracksByName", *GetParam().selectAnswer);
    SelectSongStartToEndCommand command(fake);
    EXPECT_TRUE(run(command.execute()).isSuccess());
    EXPECT_EQ(fake->operations(), GetParam().operations);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectSongStartToEndTest,
                         ::testing::Values(SongCase{"Tracks",
                                                    FakeAnswer::withValue(std::vector<Track>{
                                                        track("A", TrackType::audio), track("B", TrackType::midi)}),
                                                    std::nullopt,
                                                    {"getTracks", "selectTracksByName", "selectSongStartToEnd"}},
                                           SongCase{
                                               "SelectionFails",
                                               FakeAnswer::withValue(std::vector<Track>{track("A", TrackType::audio)}),
                                               FakeAnswer::failure("refused"),
                                               {"getTracks", "selectTracksByName", "selectSongStartToEnd"}},
                                           SongCase{"NoTracks",
                                                    FakeAnswer::withValue(std::vector<Track>{}),
                                                    std::nullopt,
                                                    {"getTracks", "selectSongStartToEnd"}},
                                           SongCase{"TracksUnreadable",
                                                    FakeAnswer::failure("no session"),
                                                    std::nullopt,
                                                    {"getTracks", "selectSongStartToEnd"}}),
                         [](const auto& info) { return info.param.name; });

// The trackNames argument keeps the order getTracks returned, aux tracks included, and always
// sends select true.
TEST(SelectSongStartToEndTest, SelectsTheTracksByNameInListOrder)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTracks",
                 FakeAnswer::withValue(std::vector<Track>{
                     track("Drums", TrackType::audio), track("Bass", TrackType::audio), track("FX", TrackType::aux)}));
    SelectSongStartToEndCommand command(fake);
    run(command.execute());
    EXPECT_EQ(fake->calls()[1].arguments, Json::parse(R"({"trackNames":["Drums","Bass","FX"],"select":true})"));
}

// ---- SetTimelineStartLocationCommand ----

struct CounterCase {
    std::string name;
    TimelineLocation location;
    // Expected "type" argument of the setMainCounterFormat call for this location's kind.
    std::string counter;
};

void PrintTo(const CounterCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetTimelineStartCounterTest : public ::testing::TestWithParam<CounterCase> { };

// After a successful start location the command sets the main counter to the location's own kind,
// for example fromSample(48000) gives type "samples" and fromBarBeat gives "barsBeats".
TEST_P(SetTimelineStartCounterTest, SetsTheMainCounterToTheLocationsKindAfterSuccess)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    SetTimelineStartLocationCommand command(fake, GetParam().location);
    EXPECT_TRUE(run(command.execute()).isSuccess());
    ASSERT_EQ(fake->operations(), (Operations{"setTimelineStartLocation", "setMainCounterFormat"}));
    EXPECT_EQ(fake->calls()[1].arguments, (Json{{"type", GetParam().counter}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetTimelineStartCounterTest,
                         ::testing::Values(CounterCase{"Bars", TimelineLocation::fromBarBeat(3, 1, 0), "barsBeats"},
                                           CounterCase{"MinutesSeconds", TimelineLocation::fromMinutesSeconds(0, 5, 0),
                                                       "minutesSeconds"},
                                           CounterCase{"Samples", TimelineLocation::fromSample(48000), "samples"}),
                         [](const auto& info) { return info.param.name; });

// A failed start location is returned with its error text unchanged, and the counter call is never
// made.
TEST(SetTimelineStartLocationCommandTest, LeavesTheCounterAloneAfterAFailure)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("setTimelineStartLocation", FakeAnswer::failure("beyond session end"));
    SetTimelineStartLocationCommand command(fake, TimelineLocation::fromSample(1));
    EXPECT_EQ(run(command.execute()).error(), "beyond session end");
    EXPECT_EQ(fake->operations(), (Operations{"setTimelineStartLocation"}));
}

// The counter step is best effort: its failure is ignored and the command still succeeds.
TEST(SetTimelineStartLocationCommandTest, CounterFailureDoesNotChangeTheResult)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("setMainCounterFormat", FakeAnswer::failure("menu not found"));
    SetTimelineStartLocationCommand command(fake, TimelineLocation::fromSample(1));
    EXPECT_TRUE(run(command.execute()).isSuccess());
}

// ---- RepeatSelectionCommand ----

TEST(RepeatSelectionCommandTest, RepeatsEvenWhenLinkingTheSelectionFails)
{
    // The command first sets an edit mode option and repeats the selection even when that step
    // fails.
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("setEditModeOption", FakeAnswer::failure("no session"));
    RepeatSelectionCommand command(fake, 3);
    EXPECT_TRUE(run(command.execute()).isSuccess());
    EXPECT_EQ(fake->operations(), (Operations{"setEditModeOption", "repeatSelection"}));
}

// ---- arguments the rules single out ----

TEST(CommandArgumentsTest, CreateTrackShowsTextFormsWhileOthersShowNames)
{
    // CreateTrackCommand shows its enums in capitalized text form ("Audio", "Mono", "Samples"),
    // while RemoveBusCommand shows the plain enum name "audio" for the same track type.
    auto fake = std::make_shared<RecordingDAWFacade>();
    CreateTrackCommand create(fake, "Vox", TrackType::audio, TrackFormat::mono, Timebase::samples);
    EXPECT_EQ(create.arguments(),
              Json::parse(R"({"trackName":"Vox","trackType":"Audio","format":"Mono","timebase":"Samples"})"));
    RemoveBusCommand removeBus(fake, "Vox", TrackType::audio, 1, 2);
    EXPECT_EQ(removeBus.arguments().at("trackType"), "audio");
}

// Optional arguments that are absent leave their keys out entirely rather than writing null. With
// only the second optional given, GetFileLocationsCommand yields just {"pageLimit":10}. A marker's
// end position serializes as its TimelineLocation::toJson.
TEST(CommandArgumentsTest, AbsentOptionalsLeaveTheirKeysOut)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    GetFileLocationsCommand files(fake, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(files.arguments(), Json::object());
    GetFileLocationsCommand onlyLimit(fake, std::nullopt, 10, std::nullopt);
    EXPECT_EQ(onlyLimit.arguments(), (Json{{"pageLimit", 10}}));
    FindFirstFreeInsertSlotCommand slot(fake, "Vox", TrackType::audio, std::nullopt);
    EXPECT_EQ(slot.arguments(), Json::parse(R"({"trackName":"Vox","trackType":"audio"})"));
    CreateMarkerCommand marker(fake, "Intro", TimelineLocation::fromSample(0), TimelineLocation::fromSample(10));
    EXPECT_EQ(marker.arguments().at("endPosition"), TimelineLocation::fromSample(10).toJson());
}

} // namespace
} // namespace tandrel::test
