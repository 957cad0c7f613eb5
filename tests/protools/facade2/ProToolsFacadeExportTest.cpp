// Track bounce and mix export against the simulator: long tasks that are polled, and files the
// simulator writes under its files folder.

#include "FacadeSimTest.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>

namespace tandrel::test {
namespace {

using dawsim::SimAnswer;
namespace fs = std::filesystem;

// Command numbers as the simulator logs them; bodiesOf and inject take these.
constexpr int kGetTrackList = 3;
constexpr int kGetTaskStatus = 12;
constexpr int kExportMix = 28;
constexpr int kSelectTracksByName = 73;
constexpr int kBounceTrack = 134;

SimAnswer answerWith(const Json& body)
{
    SimAnswer answer;
    answer.body = body.dump();
    return answer;
}

class ExportTest : public FacadeSimTest {
protected:
    // Every test starts with a new session and one mono audio track, Lead Vox, which the bounce
    // tests select and bounce.
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession();
        ASSERT_TRUE(run(facade.createTrack("Lead Vox", TrackType::audio, TrackFormat::mono, Timebase::samples, {}))
                        .isSuccess());
    }

    // Bars 1 to 5 go into a Bounces folder inside the files root, the only place the simulator may
    // write.
    TrackBounceParams bounceParams(const std::string& folder = filesRoot() + "/Bounces")
    {
        TrackBounceParams params;
        params.fileName = "Lead Vox Bounce";
        params.outputDirectory = folder;
        params.startLocation = TimelineLocation::fromBarBeat(1, 1, 0);
        params.endLocation = TimelineLocation::fromBarBeat(5, 1, 0);
        return params;
    }

    ExportMixParameters mixParams(ExportAudioFormat format)
    {
        ExportMixParameters params;
        params.name = "Final Mix";
        params.fileFormat = format;
        params.startTime = TimelineLocation::fromMinutesSeconds(0, 0, 0);
        params.endTime = TimelineLocation::fromMinutesSeconds(0, 30, 0);
        // One output and one bus source, in this order, which the sent mix_source_list must keep.
        params.audioSources = {{"Out 1-2", ExportAudioSourceType::output}, {"Bus 3-4", ExportAudioSourceType::bus}};
        params.interleaved = true;
        return params;
    }
};

TEST_F(ExportTest, ABounceIsPolledToItsEndAndItsFileIsThere)
{
    const auto result = run(facade.bounceTrack("Lead Vox", bounceParams(), recordProgress()));

    ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    // The expected path is the canonical form of the Bounces folder, followed by the file name
    // with .wav added.
    const std::string expected = fs::weakly_canonical(filesRoot() + "/Bounces").string() + "/Lead Vox Bounce.wav";
    EXPECT_EQ(result.result(), expected);
    EXPECT_TRUE(fs::is_regular_file(*result.result()));
    EXPECT_GT(fs::file_size(*result.result()), 0u);
    // The simulator's bounce task answers three status polls before it ends.
    EXPECT_EQ(bodiesOf(kGetTaskStatus).size(), 3u);
    EXPECT_EQ(model().at("tracks").at(0).at("selected"), true);

    // 0, the selection's share, 0.2, the listing's share, 0.3, 0.5, the task's share, 0.9, 1.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    auto at = progress.begin();
    // Each step is searched from where the last one was found, so the steps must appear in this
    // order.
    for (const double step : {0.2, 0.3, 0.5, 0.9}) {
        at = std::find(at, progress.end(), step);
        EXPECT_NE(at, progress.end()) << step;
    }
    EXPECT_LE(*std::max_element(progress.begin(), progress.end()), 1.0);
    // This is a point inside the task's share: 0.5 + 0.4 × 0.33 = 0.632, so the task's own
    // progress maps onto 0.5 to 0.9 in a straight line.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.5 + 0.4 * 0.33), progress.end());

    const auto body = Json::parse(bodiesOf(kBounceTrack).at(0));
    EXPECT_EQ(body.at("src_track_id"), model().at("tracks").at(0).at("id"));
    // The start location reaches the host as bars|beats text with the bars-beats time type.
    EXPECT_EQ(body.at("in_location"), (Json{{"location", "1|1|0"}, {"time_type", "TLType_BarsBeats"}}));
}

TEST_F(ExportTest, ABounceIntoAFolderOutsideTheFilesFolderIsRefused)
{
    // An absolute path elsewhere, a path that climbs out with .., and a relative path are each
    // refused, and the facade quotes the host's failure.
    for (const auto& folder : {std::string("/tmp/elsewhere"), filesRoot() + "/../escape", std::string("relative")}) {
        const auto result = run(facade.bounceTrack("Lead Vox", bounceParams(folder), {}));
        EXPECT_FALSE(result.isSuccess()) << folder;
        EXPECT_EQ(result.error().value_or("").rfind("BounceTrack failed with error: ", 0), 0u);
    }
    EXPECT_FALSE(fs::exists("/tmp/elsewhere/Lead Vox Bounce.wav"));
    // Nothing may be written in either place outside the files root.
    EXPECT_FALSE(fs::exists(fs::path(filesRoot()).parent_path() / "escape"));
}

TEST_F(ExportTest, AMissingTrackIsReportedAfterTheSelection)
{
    // The empty injected answer lets the selection pass although no track is called Nobody. The
    // missing track is then caught when the facade looks for it in the track list, so no bounce is
    // sent.
    sim().inject(kSelectTracksByName, {SimAnswer{}});
    const auto result = run(facade.bounceTrack("Nobody", bounceParams(), {}));
    EXPECT_EQ(result.error(), "Error bouncing track: Track \"Nobody\" not found");
    EXPECT_EQ(bodiesOf(kSelectTracksByName).size(), 1u);
    EXPECT_TRUE(bodiesOf(kBounceTrack).empty());
}

TEST_F(ExportTest, ASelectionOrListingThatFailsStopsTheBounce)
{
    // Without an injected answer, the simulator refuses to select an unknown track, and that
    // failure is reported first.
    const auto unselected = run(facade.bounceTrack("Nobody", bounceParams(), {}));
    EXPECT_EQ(unselected.error().value_or("").rfind("Failed to select track \"Nobody\": SelectTracksByName failed", 0),
              0u);

    sim().inject(kGetTrackList, {SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_Busy"})", 0, {}, {}}});
    const auto unlisted = run(facade.bounceTrack("Lead Vox", bounceParams(), {}));
    EXPECT_EQ(unlisted.error(),
              R"(Failed to get track information: GetTracks failed with error: {"command_error_type":"PT_Busy"})");

    // A listed track without an id cannot be bounced, so no bounce request is sent.
    sim().inject(kGetTrackList,
                 {answerWith({{"track_list",
                               {{{"name", "Lead Vox"}, {"type", "TT_Audio"}, {"format", "TF_Mono"},
                                 {"timebase", "TTB_Samples"}}}}})});
    EXPECT_EQ(run(facade.bounceTrack("Lead Vox", bounceParams(), {})).error(),
              "Track \"Lead Vox\" has no ID - cannot bounce");
    EXPECT_TRUE(bodiesOf(kBounceTrack).empty());
}

TEST_F(ExportTest, TheBouncedPathComesFromTheAnswerOrTheRequest)
{
    const auto params = bounceParams();
    struct Case {
        Json body;
        std::optional<std::string> path;
        bool fails;
    };
    // With no file_paths, or a null entry, the result falls back to the request's folder and file
    // name. Otherwise the first path wins, and an empty list or a non-text entry is an error.
    const std::vector<Case> cases = {
        {Json::object(), params.outputDirectory + "/" + params.fileName, false},
        {{{"file_paths", {nullptr}}}, params.outputDirectory + "/" + params.fileName, false},
        {{{"file_paths", {"/x/y.wav", "/x/z.wav"}}}, "/x/y.wav", false},
        {{{"file_paths", Json::array()}}, std::nullopt, true},
        {{{"file_paths", {5}}}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        sim().inject(kBounceTrack, {answerWith(c.body)});
        const auto result = run(facade.bounceTrack("Lead Vox", params, {}));
        if (c.fails) {
            EXPECT_EQ(result.error().value_or("").rfind("Error bouncing track: ", 0), 0u);
        } else {
            EXPECT_EQ(result.result(), c.path);
        }
    }
}

TEST_F(ExportTest, AFailedBounceTaskGivesTheRunnersText)
{
    // The bounce answer starts a task whose only poll carries the failure; the facade passes the
    // host's error text through.
    SimAnswer started{2, 0, "", "", "", 0, {}, {}};
    started.polls = {SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_DiskFull"})", 0, {}, {}}};
    sim().inject(kBounceTrack, {started});
    EXPECT_EQ(run(facade.bounceTrack("Lead Vox", bounceParams(), {})).error(),
              R"(BounceTrack failed with error: {"command_error_type":"PT_DiskFull"})");
}

TEST_F(ExportTest, AnImportedBounceJoinsTheClipList)
{
    auto params = bounceParams();
    // With import on, the bounced file joins the clip list with a file id, and the request asks
    // for the import with no destination.
    params.importAfterBounce = true;
    ASSERT_TRUE(run(facade.bounceTrack("Lead Vox", params, {})).isSuccess());
    const auto clips = run(facade.getClipList(std::nullopt, std::nullopt, {}));
    ASSERT_TRUE(clips.isSuccess());
    ASSERT_EQ(clips.result()->size(), 1u);
    EXPECT_EQ(clips.result()->front().clipFullName, "Lead Vox Bounce");
    EXPECT_FALSE(clips.result()->front().fileId.empty());
    const auto body = Json::parse(bodiesOf(kBounceTrack).at(0));
    EXPECT_EQ(body.at("location_info").at("import_after_bounce"), "TB_True");
    EXPECT_EQ(body.at("location_info").at("import_options").at("import_destination"), "MD_None");
}

TEST_F(ExportTest, TheMixGoesIntoTheSessionFolder)
{
    for (const auto format : {ExportAudioFormat::wav, ExportAudioFormat::mp3}) {
        const auto result = run(facade.exportMix(mixParams(format), {}));
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    }
    // Both formats land in the session's Bounced Files folder under the mix name, each with its
    // own extension.
    const fs::path folder = filesRoot() + "/Sessions/Song/Bounced Files";
    EXPECT_TRUE(fs::is_regular_file(folder / "Final Mix.wav"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Final Mix.mp3"));

    const auto bodies = bodiesOf(kExportMix);
    ASSERT_EQ(bodies.size(), 2u);
    const auto wav = Json::parse(bodies[0]);
    const auto mp3 = Json::parse(bodies[1]);
    // Only the MP3 export sends encoding options, fixed at 320 kbps and highest quality.
    EXPECT_FALSE(wav.contains("audio_encoding_options"));
    EXPECT_EQ(mp3.at("audio_encoding_options"),
              (Json{{"encoding_options_mp3", {{"bit_rate", "MP3EOCBRate_320kbps"}, {"quality", "MP3EOQuality_Highest"}}}}));
    EXPECT_EQ(wav.at("mix_source_list"),
              (Json{{{"source_type", "EMSType_Output"}, {"name", "Out 1-2"}}, {{"source_type", "EMSType_Bus"}, {"name", "Bus 3-4"}}}));
    EXPECT_EQ(wav.at("audio_info").at("export_format"), "EF_Interleaved");
    EXPECT_EQ(wav.at("location_info"), (Json{{"import_after_bounce", "TB_False"}, {"file_destination", "EM_FD_SessionFolder"}}));
}

TEST_F(ExportTest, AnExportWithoutASessionIsTheHostsFailure)
{
    // The reset drops the session that SetUp made, so the host fails the export.
    sim().reset();
    const auto result = run(facade.exportMix(mixParams(ExportAudioFormat::wav), {}));
    EXPECT_EQ(result.error().value_or("").rfind("ExportMix failed with error: ", 0), 0u);
}

} // namespace
} // namespace tandrel::test
