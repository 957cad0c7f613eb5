/*
 * Checks the exact JSON text that request and response messages produce. A parameterised suite
 * runs each BodyCase: its lambda builds a message through a create factory or default construction
 * and serialises it with toIndentedJson or toCompactJson, and the result must match the expected
 * text byte for byte, key order included. Further tests check that unset fields are left out while
 * fields set to default values are still written, that list fields can be appended to after
 * create, that the standalone indentedJson formatter indents the same way, how enums are found by
 * schema number, and the CommandId table's count, numbers, names and ascending order.
 */
#include "protools/ptsl/CommandId.h"
#include "protools/ptsl/PtslMessages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace tandrel;
using namespace tandrel::ptsl;

namespace {

// The name labels the case in output and in generated test names; write is deferred, so each
// message is built inside its own test run.
struct BodyCase {
    std::string name;
    std::function<std::string()> write;
    std::string expected;
};

// Passing true as the last argument adds pad_to_frame_boundary and delivery_format to audio_info,
// as the bounce case's expected text shows, while the export mix cases pass false and get neither.
EM_AudioInfo bounceAudio()
{
    return EM_AudioInfo::create(ExportFormat::EF_None, BitDepth::Bit24, SampleRate::SR_48000, true);
}

std::vector<BodyCase> bodyCases()
{
    // Expected texts use two-space indentation and no trailing newline, and keys follow field
    // order, not alphabetical order.
    return {
        {"task status is compact", [] { return toCompactJson(GetTaskStatusRequestBody::create("T-1")); },
         R"({"task_id":"T-1"})"},
        {"create session carries its constants in tag order",
         [] {
             // Only name, file type, rate, location and depth are passed; create fills in the
             // template, I/O, interleaving and cloud fields shown in the expected text.
             return toIndentedJson(CreateSessionRequestBody::create("Song", FileType::FT_WAVE, SampleRate::SR_48000,
                                                                    "/Users/me/Sessions", BitDepth::Bit24));
         },
         R"({
  "session_name": "Song",
  "create_from_template": true,
  "template_group": "Tandrel",
  "template_name": "Tandrel Default",
  "file_type": "FT_WAVE",
  "sample_rate": "SR_48000",
  "input_output_settings": "IO_Last",
  "is_interleaved": true,
  "session_location": "/Users/me/Sessions",
  "is_cloud_project": false,
  "bit_depth": "Bit24"
})"},
        {"open session", [] { return toIndentedJson(OpenSessionRequestBody::create("/s/Song.ptx")); },
         R"({
  "session_path": "/s/Song.ptx"
})"},
        {"close session writes false", [] { return toIndentedJson(CloseSessionRequestBody::create(false)); },
         R"({
  "save_on_close": false
})"},
        {"save session as", [] { return toIndentedJson(SaveSessionAsRequestBody::create("Take 2", "/s")); },
         R"({
  "session_name": "Take 2",
  "session_location": "/s"
})"},
        {"save session as with the name only",
         [] { return toIndentedJson(SaveSessionAsRequestBody::create("Take 2", std::nullopt)); },
         R"({
  "session_name": "Take 2"
})"},
        {"save session sends the empty message", [] { return toIndentedJson(SaveSessionAsRequestBody{}); }, "{}"},
        {"register connection", [] { return toIndentedJson(RegisterConnectionRequestBody::create()); },
         R"({
  "company_name": "Tandrel",
  "application_name": "Tandrel-app"
})"},
        {"host ready check", [] { return toIndentedJson(HostReadyCheckResponseBody::create()); },
         R"({
  "is_host_ready": false
})"},
        {"track list with one filter and zero paging",
         [] {
             // PaginationRequest::create() writes limit 0 and offset 0, and the filter defaults to
             // All, not inverted.
             return toIndentedJson(
                 GetTrackListRequestBody::create({TrackListInvertibleFilter::create()}, PaginationRequest::create()));
         },
         R"({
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
})"},
        {"create new tracks",
         [] {
             // number_of_tracks 1 and insertion_point_position TIPoint_Last are filled in by
             // create, not passed.
             return toIndentedJson(CreateNewTracksRequestBody::create("Vocal", TrackFormat::TF_Mono,
                                                                      TrackType::TT_Audio, TrackTimebase::TTB_Samples,
                                                                      PaginationRequest::create()));
         },
         R"({
  "number_of_tracks": 1,
  "track_name": "Vocal",
  "track_format": "TF_Mono",
  "track_type": "TT_Audio",
  "track_timebase": "TTB_Samples",
  "pagination_request": {
    "limit": 0,
    "offset": 0
  },
  "insertion_point_position": "TIPoint_Last"
})"},
        {"select tracks by name",
         [] {
             // The names keep the order they were given, and the selection mode is written by its
             // name.
             return toIndentedJson(SelectTracksByNameRequestBody::create({"Vocal", "Bass"}, SelectionMode::SM_Subtract,
                                                                         PaginationRequest::create()));
         },
         R"({
  "track_names": [
    "Vocal",
    "Bass"
  ],
  "selection_mode": "SM_Subtract",
  "pagination_request": {
    "limit": 0,
    "offset": 0
  }
})"},
        {"an empty list is left out",
         [] {
             // An empty name list leaves track_names out entirely, unlike an empty string field,
             // which is written.
             return toIndentedJson(
                 SelectTracksByNameRequestBody::create({}, SelectionMode::SM_Replace, PaginationRequest::create()));
         },
         R"({
  "selection_mode": "SM_Replace",
  "pagination_request": {
    "limit": 0,
    "offset": 0
  }
})"},
        {"rename track", [] { return toIndentedJson(RenameTargetTrackRequestBody::create("Lead", "Vocal")); },
         R"({
  "new_name": "Lead",
  "current_name": "Vocal"
})"},
        {"mute", [] { return toIndentedJson(SetTrackMuteStateRequestBody::create({"Vocal"}, true)); },
         R"({
  "track_names": [
    "Vocal"
  ],
  "enabled": true
})"},
        {"solo off", [] { return toIndentedJson(SetTrackSoloStateRequestBody::create({"Vocal", "Bass"}, false)); },
         R"({
  "track_names": [
    "Vocal",
    "Bass"
  ],
  "enabled": false
})"},
        {"record safe", [] { return toIndentedJson(SetTrackRecordSafeEnableStateRequestBody::create({"Gtr"}, true)); },
         R"({
  "track_names": [
    "Gtr"
  ],
  "enabled": true
})"},
        {"set timeline selection",
         [] {
             // The times are strings passed through unchanged, and TripleBool and the location
             // type are written as names.
             return toIndentedJson(SetTimelineSelectionRequestBody::create(
                 "5|1|0", "5|1|0", "9|1|0", "1|1|0", "2|1|0", TripleBool::TB_True, TripleBool::TB_False,
                 TimelineLocationType::TLType_BarsBeats));
         },
         R"({
  "play_start_marker_time": "5|1|0",
  "in_time": "5|1|0",
  "out_time": "9|1|0",
  "pre_roll_start_time": "1|1|0",
  "post_roll_stop_time": "2|1|0",
  "pre_roll_enabled": "TB_True",
  "post_roll_enabled": "TB_False",
  "location_type": "TLType_BarsBeats"
})"},
        {"get timeline selection",
         [] { return toIndentedJson(GetTimelineSelectionRequestBody::create(TimelineLocationType::TLType_MinSecs)); },
         R"({
  "location_type": "TLType_MinSecs"
})"},
        {"set main counter format",
         [] { return toIndentedJson(SetMainCounterFormatRequestBody::create(TimelineLocationType::TLType_Samples)); },
         R"({
  "location_type": "TLType_Samples"
})"},
        {"set playback mode", [] { return toIndentedJson(SetPlaybackModeRequestBody::create(PlaybackMode::PM_Loop)); },
         R"({
  "playback_mode": "PM_Loop"
})"},
        {"marker without an end",
         [] {
             // A nullopt end time leaves end_time out, while reference and location always receive
             // their fixed values.
             return toIndentedJson(CreateMemoryLocationRequestBody::create("Verse", "5|1|0", std::nullopt,
                                                                           TimeProperties::TP_Marker));
         },
         R"({
  "name": "Verse",
  "start_time": "5|1|0",
  "time_properties": "TP_Marker",
  "reference": "MLR_Absolute",
  "location": "MLC_MainRuler"
})"},
        {"marker with an end",
         [] {
             // With an end time given, end_time is written between start_time and time_properties.
             return toIndentedJson(CreateMemoryLocationRequestBody::create("Chorus", "0:10.000", "0:20.500",
                                                                           TimeProperties::TP_Selection));
         },
         R"({
  "name": "Chorus",
  "start_time": "0:10.000",
  "end_time": "0:20.500",
  "time_properties": "TP_Selection",
  "reference": "MLR_Absolute",
  "location": "MLC_MainRuler"
})"},
        {"clip list", [] { return toIndentedJson(GetClipListRequestBody{}); }, "{}"},
        {"export mix to MP3 from two sources",
         [] {
             // The nullopt import options and directory are left out of location_info;
             // MP3EncodingOptions::create gives 320 kbps at highest quality, and CT_None is added
             // to audio_info.
             return toIndentedJson(ExportMixRequestBody::create(
                 "Mix", EM_FileType::EMFType_MP3,
                 EM_AudioInfo::create(ExportFormat::EF_Interleaved, BitDepth::Bit16, SampleRate::SR_44100, false),
                 EM_LocationInfo::create(TripleBool::TB_False, std::nullopt, EM_FileDestination::EM_FD_SessionFolder,
                                         std::nullopt),
                 TripleBool::TB_True,
                 {EM_SourceInfo::create(EM_SourceType::EMSType_Output, "Out 1-2"),
                  EM_SourceInfo::create(EM_SourceType::EMSType_Bus, "Bus 3-4")},
                 AudioEncodingOptions::create(MP3EncodingOptions::create()),
                 TimelineLocation::create("1|1|0", TimelineLocationType::TLType_BarsBeats),
                 TimelineLocation::create("17|1|0", TimelineLocationType::TLType_BarsBeats)));
         },
         R"({
  "file_name": "Mix",
  "file_type": "EMFType_MP3",
  "audio_info": {
    "compression_type": "CT_None",
    "export_format": "EF_Interleaved",
    "bit_depth": "Bit16",
    "sample_rate": "SR_44100"
  },
  "location_info": {
    "import_after_bounce": "TB_False",
    "file_destination": "EM_FD_SessionFolder"
  },
  "offline_bounce": "TB_True",
  "mix_source_list": [
    {
      "source_type": "EMSType_Output",
      "name": "Out 1-2"
    },
    {
      "source_type": "EMSType_Bus",
      "name": "Bus 3-4"
    }
  ],
  "audio_encoding_options": {
    "encoding_options_mp3": {
      "bit_rate": "MP3EOCBRate_320kbps",
      "quality": "MP3EOQuality_Highest"
    }
  },
  "start_time": {
    "location": "1|1|0",
    "time_type": "TLType_BarsBeats"
  },
  "end_time": {
    "location": "17|1|0",
    "time_type": "TLType_BarsBeats"
  }
})"},
        {"export mix to WAV without sources",
         [] {
             // An empty source list and nullopt encoding options leave mix_source_list and
             // audio_encoding_options out of the text.
             return toIndentedJson(ExportMixRequestBody::create(
                 "Mix", EM_FileType::EMFType_WAV,
                 EM_AudioInfo::create(ExportFormat::EF_Mono, BitDepth::Bit32Float, SampleRate::SR_96000, false),
                 EM_LocationInfo::create(TripleBool::TB_False, std::nullopt, EM_FileDestination::EM_FD_SessionFolder,
                                         std::nullopt),
                 TripleBool::TB_False, {}, std::nullopt,
                 TimelineLocation::create("0", TimelineLocationType::TLType_Samples),
                 TimelineLocation::create("48000", TimelineLocationType::TLType_Samples)));
         },
         R"({
  "file_name": "Mix",
  "file_type": "EMFType_WAV",
  "audio_info": {
    "compression_type": "CT_None",
    "export_format": "EF_Mono",
    "bit_depth": "Bit32Float",
    "sample_rate": "SR_96000"
  },
  "location_info": {
    "import_after_bounce": "TB_False",
    "file_destination": "EM_FD_SessionFolder"
  },
  "offline_bounce": "TB_False",
  "start_time": {
    "location": "0",
    "time_type": "TLType_Samples"
  },
  "end_time": {
    "location": "48000",
    "time_type": "TLType_Samples"
  }
})"},
        {"bounce track always carries an empty preset path",
         [] {
             // preset_path is written first and empty even though no argument sets it, and
             // EM_ImportOptions::create supplies the None, 0 and TB_False values shown.
             return toIndentedJson(BounceTrackRequestBody::create(
                 "Vocal_", EM_FileType::EMFType_AIFF, bounceAudio(),
                 EM_LocationInfo::create(TripleBool::TB_True, EM_ImportOptions::create(),
                                         EM_FileDestination::EM_FD_Directory, "/tmp/out"),
                 TripleBool::TB_True, "track-7", TimelineLocation::create("0:00.000", TimelineLocationType::TLType_MinSecs),
                 TimelineLocation::create("1:05.250", TimelineLocationType::TLType_MinSecs)));
         },
         R"({
  "preset_path": "",
  "file_name_prefix": "Vocal_",
  "file_type": "EMFType_AIFF",
  "audio_info": {
    "compression_type": "CT_None",
    "export_format": "EF_None",
    "bit_depth": "Bit24",
    "sample_rate": "SR_48000",
    "pad_to_frame_boundary": "TB_False",
    "delivery_format": "EM_DF_None"
  },
  "location_info": {
    "import_after_bounce": "TB_True",
    "import_options": {
      "import_destination": "MD_None",
      "import_location": "ML_None",
      "gaps_between_clips": 0,
      "import_audio_from_file": "TB_False"
    },
    "file_destination": "EM_FD_Directory",
    "directory": "/tmp/out"
  },
  "offline_bounce": "TB_True",
  "src_track_id": "track-7",
  "in_location": {
    "location": "0:00.000",
    "time_type": "TLType_MinSecs"
  },
  "out_location": {
    "location": "1:05.250",
    "time_type": "TLType_MinSecs"
  }
})"},
        {"texts are escaped, not altered",
         [] { return toCompactJson(OpenSessionRequestBody::create("/s/\"Demo\"\\\n\xC3\xA9.ptx")); },
         R"({"session_path":"/s/\"Demo\"\\\né.ptx"})"},
    };
}

// gtest finds PrintTo by argument-dependent lookup and prints only the case name instead of
// dumping the struct's bytes.
void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class PtslRequestBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(PtslRequestBodyTest, WritesTheExactBody)
{
    // write() runs inside the test, so a message that throws fails only its own case.
    EXPECT_EQ(GetParam().write(), GetParam().expected);
}

// bodyCases() is evaluated once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Bodies, PtslRequestBodyTest, ::testing::ValuesIn(bodyCases()),
                         [](const auto& info) {
                             std::string name;
                             // Each non-alphanumeric character becomes '_', so "solo off" names
                             // the test solo_off; the unsigned char cast keeps isalnum defined for
                             // bytes above 127.
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(PtslMessageTest, AMessageWithNothingSetIsAnEmptyObjectInBothForms)
{
    // Five default-constructed messages with nothing set must give "{}" in both forms: the
    // indented form adds no newline inside an empty object.
    const std::vector<std::pair<std::string, std::string>> forms = {
        {toIndentedJson(CreateSessionRequestBody{}), toCompactJson(CreateSessionRequestBody{})},
        {toIndentedJson(GetTrackListRequestBody{}), toCompactJson(GetTrackListRequestBody{})},
        {toIndentedJson(ExportMixRequestBody{}), toCompactJson(ExportMixRequestBody{})},
        {toIndentedJson(BounceTrackRequestBody{}), toCompactJson(BounceTrackRequestBody{})},
        {toIndentedJson(GetTaskStatusRequestBody{}), toCompactJson(GetTaskStatusRequestBody{})},
    };
    for (const auto& [indented, compact] : forms) {
        EXPECT_EQ(indented, "{}");
        EXPECT_EQ(compact, "{}");
    }
}

TEST(PtslMessageTest, AFieldSetToItsDefaultIsStillWritten)
{
    CreateNewTracksRequestBody body;
    // Setting a field, even to 0 or "", makes it written, so presence and not value decides what
    // appears.
    body.number_of_tracks = 0;
    body.track_name = "";
    EXPECT_EQ(toCompactJson(body), R"({"number_of_tracks":0,"track_name":""})");
}

TEST(PtslMessageTest, ListFieldsCanBeAppendedTo)
{
    // Starting from an empty list, names pushed after create are written in push order.
    auto body = SetTrackMuteStateRequestBody::create({}, true);
    body.track_names.push_back("A");
    body.track_names.push_back("B");
    EXPECT_EQ(toCompactJson(body), R"({"track_names":["A","B"],"enabled":true})");
}

TEST(PtslMessageTest, TheEditModeOptionsRecordIsWrittenWithTheSameIndentation)
{
    // indentedJson on a hand-built Json uses the same two-space style, and a nested empty object
    // prints as {}.
    const Json record = {{"tab_to_transients", true}, {"link_timeline_and_edit_selection", false}, {"empty", Json::object()}};
    EXPECT_EQ(indentedJson(record), R"({
  "tab_to_transients": true,
  "link_timeline_and_edit_selection": false,
  "empty": {}
})");
}

TEST(PtslEnumTest, ValuesAreFoundByTheirSchemaNumber)
{
    // Values are looked up by their schema number, so 96000 finds SR_96000; TripleBool has no
    // value for 0 and yields nullopt.
    EXPECT_EQ(enumFromNumber<IOSettings>(2), IOSettings::IO_Last);
    EXPECT_EQ(enumFromNumber<TrackType>(11), TrackType::TT_Instrument);
    EXPECT_EQ(enumFromNumber<TrackType>(15), TrackType::TT_RoutingFolder);
    EXPECT_EQ(enumFromNumber<MP3EncodingOptionsConstantBitRate>(320000),
              MP3EncodingOptionsConstantBitRate::MP3EOCBRate_320kbps);
    EXPECT_EQ(enumFromNumber<SampleRate>(96000), SampleRate::SR_96000);
    EXPECT_EQ(enumFromNumber<TripleBool>(0), std::nullopt);
    EXPECT_EQ(enumFromNumber<EM_FileType>(8), EM_FileType::EMFType_M4A);
}

TEST(CommandIdTest, TheApplicationsCommandsHaveTheVendorsNumbersAndNames)
{
    const auto ids = enumValues<CommandId>();
    // The application uses exactly 53 commands, and the samples check both vendor numbers and
    // names, including the CId_ prefix on some of them.
    EXPECT_EQ(ids.size(), 53u);
    const std::vector<std::pair<int, std::string>> samples = {
        {0, "CreateSession"},     {3, "GetTrackList"},        {12, "GetTaskStatus"},
        {13, "HostReadyCheck"},   {70, "RegisterConnection"}, {89, "SetTrackRecordSafeEnableState"},
        {100, "SetMainCounterFormat"}, {125, "CId_GetClipList"}, {130, "CId_GetMonitorOutputPath"},
        {134, "CId_BounceTrack"},
    };
    for (const auto& [number, name] : samples) {
        const auto id = enumFromName<CommandId>(name);
        ASSERT_TRUE(id) << name;
        EXPECT_EQ(commandNumber(*id), number) << name;
    }
    // Each command number must be strictly greater than the one before, so enumValues lists the
    // commands in ascending order with no duplicates.
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(commandNumber(ids[i - 1]), commandNumber(ids[i]));
}

} // namespace
