// The request bodies of the track, export and editing operations, as Pro Tools receives them.

#include "protools/facade/EditingRequestBuilders.h"
#include "protools/facade/ExportRequestBuilders.h"
#include "protools/facade/TrackRequestBuilders.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

TEST(TrackBodies, TheListingAsksForEveryTrackInOnePage)
{
    // The exact indented text is compared, so field order and layout are fixed along with the
    // values. The body uses one non-inverted "All" filter and sets limit and offset both to 0.
    EXPECT_EQ(ptsl::toIndentedJson(getTracksParams()), R"({
  "track_filter_list": [
    {
      "filter": "All",
      "is_inverted": false
    }
  ],
  "is_filter_list_additive": true,
  "pagination_request": {
    "limit": 0,
    "offset": 0
  }
})");
}

TEST(TrackBodies, CreatingConvertsTypeFormatAndTimebase)
{
    // A group is created as a PTSL routing folder, matching toPtslTrackType.
    const auto group = ptsl::messageToJson(createTrackParams("Drums", TrackType::group, TrackFormat::stereo, Timebase::ticks));
    EXPECT_EQ(group.at("track_type"), "TT_RoutingFolder");
    EXPECT_EQ(group.at("track_format"), "TF_Stereo");
    EXPECT_EQ(group.at("track_timebase"), "TTB_Ticks");
    // With no insertion point given, the field is left out of the body rather than sent empty.
    EXPECT_FALSE(group.contains("insertion_point_track_name"));

    // The capture stays live for the rest of the test, so it records the fallback logs of the next
    // call.
    LogCapture log;
    // RoutingFolder falls back to audio with a log, the unknown format falls back to mono, and
    // Timebase::none falls back to ticks.
    const auto routing = ptsl::messageToJson(
        createTrackParams("Sub", TrackType::routingFolder, TrackFormat::unknown, Timebase::none));
    EXPECT_EQ(routing.at("track_type"), "TT_Audio");
    EXPECT_EQ(routing.at("track_format"), "TF_Mono");
    EXPECT_EQ(routing.at("track_timebase"), "TTB_Ticks");
    EXPECT_TRUE(log.contains("Unknown track type: Routing Folder, defaulting to audio"));
}

TEST(TrackBodies, SelectionRenameAndSwitches)
{
    EXPECT_EQ(ptsl::toIndentedJson(setTracksSelectedStateParams({"A", "B"}, false)), R"({
  "track_names": [
    "A",
    "B"
  ],
  "selection_mode": "SM_Subtract",
  "pagination_request": {
    "limit": 0,
    "offset": 0
  }
})");
    EXPECT_EQ(ptsl::messageToJson(setTracksSelectedStateParams({"A"}, true)).at("selection_mode"), "SM_Replace");
    // Quotes inside the name are escaped, and new_name is written before current_name.
    EXPECT_EQ(ptsl::toIndentedJson(setTrackNameParams("Old \"one\"", "New")), R"({
  "new_name": "New",
  "current_name": "Old \"one\""
})");
    EXPECT_EQ(ptsl::toIndentedJson(setTracksMuteStateParams({"A"}, false)), R"({
  "track_names": [
    "A"
  ],
  "enabled": false
})");
    // Solo and record-safe share mute's two-field body; comparing parsed JSON here ignores field
    // order.
    EXPECT_EQ(ptsl::messageToJson(setTracksSoloStateParams({"A"}, true)), (Json{{"track_names", {"A"}}, {"enabled", true}}));
    EXPECT_EQ(ptsl::messageToJson(setTracksRecordSafeEnableStateParams({"A"}, true)),
              (Json{{"track_names", {"A"}}, {"enabled", true}}));
    // trackStateParams writes the same shape directly as compact text, escaping the quotes inside
    // names.
    EXPECT_EQ(trackStateParams({"A", "B \"2\""}, true), R"({"track_names":["A","B \"2\""],"enabled":true})");
}

TEST(ExportBodies, ABounceCarriesTheWholeRenderSetup)
{
    TrackBounceParams params;
    params.fileName = "bounce";
    params.outputDirectory = "/tmp";
    params.startLocation = TimelineLocation::fromBarBeat(1, 1, 0);
    params.endLocation = TimelineLocation::fromMinutesSeconds(0, 7, 5);
    params.fileFormat = SessionAudioFormat::aiff;
    params.bitDepth = BitDepth::bit16;
    params.sampleRate = SampleRate::rate96000;
    params.offlineBounce = true;
    // Each location keeps its kind: (1, 1, 0) as "1|1|0" with TLType_BarsBeats, and (0, 7, 5) as
    // "0:07.005" with TLType_MinSecs. Fields not taken from params go out as fixed none or false
    // values, and the track id is copied verbatim.
    EXPECT_EQ(ptsl::toIndentedJson(createBounceTrackRequestBody(params, "{track-1}")), R"({
  "preset_path": "",
  "file_name_prefix": "bounce",
  "file_type": "EMFType_AIFF",
  "audio_info": {
    "compression_type": "CT_None",
    "export_format": "EF_None",
    "bit_depth": "Bit16",
    "sample_rate": "SR_96000",
    "pad_to_frame_boundary": "TB_False",
    "delivery_format": "EM_DF_None"
  },
  "location_info": {
    "import_after_bounce": "TB_False",
    "import_options": {
      "import_destination": "MD_None",
      "import_location": "ML_None",
      "gaps_between_clips": 0,
      "import_audio_from_file": "TB_False"
    },
    "file_destination": "EM_FD_Directory",
    "directory": "/tmp"
  },
  "offline_bounce": "TB_True",
  "src_track_id": "{track-1}",
  "in_location": {
    "location": "1|1|0",
    "time_type": "TLType_BarsBeats"
  },
  "out_location": {
    "location": "0:07.005",
    "time_type": "TLType_MinSecs"
  }
})");

    LogCapture log;
    // 88200 is not a supported rate here, so it falls back to 44100 with a log, while 32-bit float
    // and importAfterBounce pass straight through.
    params.sampleRate = SampleRate::rate88200;
    params.bitDepth = BitDepth::bit32Float;
    params.importAfterBounce = true;
    const auto body = ptsl::messageToJson(createBounceTrackRequestBody(params, "t"));
    EXPECT_EQ(body.at("audio_info").at("sample_rate"), "SR_44100");
    EXPECT_EQ(body.at("audio_info").at("bit_depth"), "Bit32Float");
    EXPECT_EQ(body.at("location_info").at("import_after_bounce"), "TB_True");
    EXPECT_TRUE(log.contains("Unknown sample rate: 88200, defaulting to 44.1"));
}

TEST(ExportBodies, TheMixExportByFormat)
{
    ExportMixParameters params;
    params.name = "Mix";
    params.startTime = TimelineLocation::fromSample(0);
    params.endTime = TimelineLocation::fromSample(48000);
    params.interleaved = false;
    // Every export format is run with no sources set, to isolate what the format alone changes.
    for (const auto format : enumValues<ExportAudioFormat>()) {
        params.fileFormat = format;
        const auto body = ptsl::messageToJson(createExportMixRequestBody(params));
        SCOPED_TRACE(std::string(enumName(format)));
        // Only mp3 adds encoding options, and an empty source list or empty preset produces no
        // field. Non-interleaved output gives EF_Mono, and the bit depth and rate left unset in
        // params come out as Bit24 and SR_48000.
        EXPECT_EQ(body.contains("audio_encoding_options"), format == ExportAudioFormat::mp3);
        EXPECT_FALSE(body.contains("mix_source_list"));
        EXPECT_FALSE(body.contains("preset_path"));
        EXPECT_EQ(body.at("audio_info"), (Json{{"compression_type", "CT_None"}, {"export_format", "EF_Mono"},
                                               {"bit_depth", "Bit24"}, {"sample_rate", "SR_48000"}}));
    }
    params.fileFormat = ExportAudioFormat::m4a;
    // Each source becomes a source_type/name pair, kept in list order.
    params.audioSources = {{"Out 1-2", ExportAudioSourceType::physicalOut}, {"Bus 1", ExportAudioSourceType::bus}};
    const auto body = ptsl::messageToJson(createExportMixRequestBody(params));
    EXPECT_EQ(body.at("file_type"), "EMFType_M4A");
    EXPECT_EQ(body.at("mix_source_list"), (Json{{{"source_type", "EMSType_PhysicalOut"}, {"name", "Out 1-2"}},
                                                {{"source_type", "EMSType_Bus"}, {"name", "Bus 1"}}}));
    // Sample position 0 is sent as the text "0" with TLType_Samples.
    EXPECT_EQ(body.at("start_time"), (Json{{"location", "0"}, {"time_type", "TLType_Samples"}}));
    // Keys are gathered in iteration order, which pins the body's field order.
    std::vector<std::string> keys;
    for (const auto& item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"file_name", "file_type", "audio_info", "location_info", "offline_bounce",
                                              "mix_source_list", "start_time", "end_time"}));
}

TEST(EditingBodies, ModesToolsOptionsAndClipList)
{
    // The edit bodies reuse the converters' outbound choices: grid becomes the absolute mode and
    // pencil becomes free hand.
    EXPECT_EQ(setEditModeParams(EditMode::grid), R"({"edit_mode":"EMO_GridAbsolute"})");
    EXPECT_EQ(setEditToolParams(EditTool::pencil), R"({"edit_tool":"ET_PencilFreeHand"})");
    // The clip-list request has an empty object body.
    EXPECT_EQ(createGetClipListRequestBody(), "{}");
    EditModeOptions options;
    options.markersFollowEdit = true;
    const auto body = Json::parse(createSetEditModeOptionsRequestBody(options));
    // Eight option fields are sent even when only one flag is set.
    EXPECT_EQ(body.at("edit_mode_options").size(), 8u);
    EXPECT_EQ(body.at("edit_mode_options").at("markers_follow_edit"), true);
}

} // namespace
} // namespace tandrel::test
