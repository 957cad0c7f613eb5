/*
 * Checks the JSON readers and writers of the value records. Each record is read with fromJson,
 * inspected field by field, written with toJson and compared against an exact dumped text, then
 * usually read again to prove the round trip. The clip tests start from the item in kPtslClip and
 * change a fresh copy per case, so missing, null and wrongly typed members can be tried one at a
 * time. Shape errors are expected as FormatError, while a malformed location text inside a marker
 * surfaces as ArgumentError. Equality is checked where a record compares by only some of its
 * fields.
 */
#include "daw/values/Clip.h"
#include "daw/values/ClipQuantizeOptions.h"
#include "daw/values/CreateSessionParams.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/ExportMixParameters.h"
#include "daw/values/FileLocation.h"
#include "daw/values/Marker.h"
#include "daw/values/Plugin.h"
#include "daw/values/Track.h"
#include "daw/values/TrackBounceParams.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace tandrel {
namespace {

using L = TimelineLocation;

// One item of a PTSL clip list, as Pro Tools answers.
const char* const kPtslClip = R"({
  "clip_id": "c-17",
  "clip_full_name": "Gtr_01",
  "clip_root_name": "Gtr",
  "start_point": {"time_type": "TLType_Samples", "position": 1024},
  "end_point": {"time_type": "TLType_Samples", "position": 96000},
  "sync_point": {"time_type": "BTType_Samples", "position": 0},
  "original_timestamp_point": {"time_type": "TLType_MinSecs", "location": "0:01.500"},
  "user_timestamp_point": {"time_type": "TLType_MinSecs", "location": "0:02.000"},
  "clip_type": "CType_Audio",
  "file_id": "f-3",
  "src_start_point": {"time_type": "TLType_Samples", "position": 10},
  "src_end_point": {"time_type": "TLType_Samples", "position": 20},
  "transpose_semitones": -2,
  "transpose_cents": 15
})";

// Parses the text anew on every call, so each test or loop pass gets its own copy to erase or
// overwrite without affecting the next.
Json ptslClip() { return Json::parse(kPtslClip); }

TEST(ClipReader, ReadsPtslItemAndWritesOwnForm)
{
    // The reader accepts the prefixed input texts: TLType_Samples and BTType_Samples both become
    // Timebase::samples, TLType_MinSecs becomes minutesSeconds and CType_Audio becomes audio.
    const auto clip = Clip::fromJson(ptslClip());
    EXPECT_EQ(clip.clipId, "c-17");
    EXPECT_EQ(clip.startPoint, (TimePoint{Timebase::samples, 1024}));
    EXPECT_EQ(clip.syncPoint.timeType, Timebase::samples);
    EXPECT_EQ(clip.originalTimestampPoint, (TimestampPoint{Timebase::minutesSeconds, "0:01.500"}));
    EXPECT_EQ(clip.clipType, ClipType::audio);
    EXPECT_EQ(clip.fileId, "f-3");
    EXPECT_EQ(clip.srcEndPoint, (TimePoint{Timebase::samples, 20}));
    EXPECT_EQ(clip.transposeSemitones, -2);
    EXPECT_EQ(clip.transposeCents, 15);
    EXPECT_EQ(clip.toString(), "Gtr_01 (Audio)");
    EXPECT_EQ(clip.startPoint.toString(), "1024 Samples");
    EXPECT_EQ(clip.userTimestampPoint.toString(), "0:02.000 Minutes/Seconds");
    // The writer does not echo the input texts; it writes the enum names (samples, minutesSeconds,
    // audio) in the same key order, and since dump() is compared as text, any change of member
    // order or spelling breaks this check.
    EXPECT_EQ(clip.toJson().dump(),
              R"({"clip_id":"c-17","clip_full_name":"Gtr_01","clip_root_name":"Gtr",)"
              R"("start_point":{"time_type":"samples","position":1024},)"
              R"("end_point":{"time_type":"samples","position":96000},)"
              R"("sync_point":{"time_type":"samples","position":0},)"
              R"("original_timestamp_point":{"time_type":"minutesSeconds","location":"0:01.500"},)"
              R"("user_timestamp_point":{"time_type":"minutesSeconds","location":"0:02.000"},)"
              R"("clip_type":"audio","file_id":"f-3",)"
              R"("src_start_point":{"time_type":"samples","position":10},)"
              R"("src_end_point":{"time_type":"samples","position":20},)"
              R"("transpose_semitones":-2,"transpose_cents":15})");
}

TEST(ClipReader, OptionalMembers)
{
    // Optional members may be absent or null, and the reader fills defaults rather than failing:
    // empty text for file_id, an empty optional for the source points, zero for both transpose
    // fields.
    auto json = ptslClip();
    json.erase("file_id");
    json.erase("src_start_point");
    json["src_end_point"] = nullptr;
    json.erase("transpose_semitones");
    json["transpose_cents"] = nullptr;
    json["clip_type"] = "CType_MIDI";
    const auto clip = Clip::fromJson(json);
    EXPECT_EQ(clip.fileId, "");
    EXPECT_FALSE(clip.srcStartPoint);
    EXPECT_FALSE(clip.srcEndPoint);
    EXPECT_EQ(clip.transposeSemitones, 0);
    EXPECT_EQ(clip.transposeCents, 0);
    EXPECT_EQ(clip.clipType, ClipType::midi);
    // On writing, an empty source point is still emitted as an explicit null key and an empty
    // file_id as an empty string, so the written form carries every member.
    const auto written = clip.toJson();
    EXPECT_TRUE(written.contains("src_start_point"));
    EXPECT_TRUE(written["src_start_point"].is_null());
    EXPECT_EQ(written["file_id"], "");

    // An unrecognised or missing clip_type text maps to ClipType::unknown instead of throwing, and
    // a point without time_type gets Timebase::unknown; only a wrongly typed value such as a
    // number is refused, as the next test shows.
    json["clip_type"] = "CType_Video";
    EXPECT_EQ(Clip::fromJson(json).clipType, ClipType::unknown);
    json.erase("clip_type");
    EXPECT_EQ(Clip::fromJson(json).clipType, ClipType::unknown);
    json["start_point"].erase("time_type");
    EXPECT_EQ(Clip::fromJson(json).startPoint.timeType, Timebase::unknown);
}

TEST(ClipReader, RejectsMissingAndWrongTypes)
{
    // Each entry sets one JSON pointer path to a value of the wrong kind. Note the asymmetries:
    // file_id and src_start_point may be absent or null, but a number or a text in their place is
    // refused; a position given as null is not taken as zero; and 18446744073709551615 does not
    // fit a signed 64-bit position.
    const std::vector<std::pair<std::string, Json>> changes = {
        {"/clip_id", Json()},                     // null where a text is required
        {"/clip_full_name", 7},
        {"/start_point", "1024"},
        {"/start_point/position", "1024"},        // a text where an integer is expected
        {"/start_point/position", 1.5},
        {"/end_point/position", Json::parse("18446744073709551615")}, // past the 64-bit range
        {"/end_point/position", Json()},          // null is not zero
        {"/sync_point/time_type", 3},
        {"/user_timestamp_point/location", 0},
        {"/src_start_point", "none"},
        {"/transpose_cents", "15"},
        {"/file_id", 3},
        {"/clip_type", 1},
    };
    for (const auto& [pointer, value] : changes) {
        auto json = ptslClip();
        // Assigning through a json_pointer replaces that member or nested field in place and
        // leaves the rest of the item valid, so only this change can cause the throw.
        json[Json::json_pointer(pointer)] = value;
        EXPECT_THROW(Clip::fromJson(json), FormatError) << pointer << " = " << value.dump();
    }
    // These members are required: removing any of them throws, unlike the optional members dropped
    // in OptionalMembers.
    for (const auto* key : {"clip_id", "clip_root_name", "end_point", "original_timestamp_point"}) {
        auto json = ptslClip();
        json.erase(key);
        EXPECT_THROW(Clip::fromJson(json), FormatError) << key;
    }
    auto json = ptslClip();
    // Inside a point, position is required even though a missing time_type is tolerated.
    json["sync_point"].erase("position");
    EXPECT_THROW(Clip::fromJson(json), FormatError);
    // A top-level array instead of an object is also a shape error.
    EXPECT_THROW(Clip::fromJson(Json::array()), FormatError);
}

TEST(ClipReader, EqualityIsByClipId)
{
    // Only clipId takes part in ==: changing the name and transpose keeps a and b equal, changing
    // the id does not.
    auto a = Clip::fromJson(ptslClip());
    auto b = a;
    b.clipFullName = "Other";
    b.transposeCents = 0;
    EXPECT_EQ(a, b);
    b.clipId = "c-18";
    EXPECT_NE(a, b);
}

TEST(MarkerReader, WithAndWithoutEndTime)
{
    // start_time is read as text whose kind follows its form: pipes mean bars (spaces after them
    // are accepted), a colon form means minutes:seconds, bare digits mean samples. The input's
    // number becomes id.
    const auto marker = Marker::fromJson(Json::parse(R"({"number": 3, "name": "Verse", "start_time": "1| 1| 000"})"));
    EXPECT_EQ(marker.id, 3);
    EXPECT_EQ(marker.location, L::fromBarBeat(1, 1, 0));
    EXPECT_FALSE(marker.endLocation);
    // An absent end_time is written as an explicit null endLocation, and the writer uses its own
    // key names (id, location) rather than the input's.
    EXPECT_EQ(marker.toJson().dump(),
              R"({"id":3,"name":"Verse","location":{"type":"barsBeats","bar":1,"beat":1,"tick":0},"endLocation":null})");

    // The fraction .5 is half a second, so end_time 0:12.5 reads as 12 seconds and 500
    // milliseconds.
    const auto ranged = Marker::fromJson(
        Json::parse(R"({"number": 4, "name": "Solo", "start_time": "0:10.000", "end_time": "0:12.5"})"));
    EXPECT_EQ(ranged.endLocation, L::fromMinutesSeconds(0, 12, 500));
    EXPECT_EQ(ranged.toJson()["endLocation"].dump(),
              R"({"type":"minutesSeconds","minutes":0,"seconds":12,"milliseconds":500})");

    const auto nullEnd =
        Marker::fromJson(Json::parse(R"({"number": 5, "name": "", "start_time": "48000", "end_time": null})"));
    EXPECT_EQ(nullEnd.location, L::fromSample(48000));
    EXPECT_FALSE(nullEnd.endLocation);
}

TEST(MarkerReader, RejectsBadMembers)
{
    // Each text breaks one member's shape: missing number, number as text or as a fraction,
    // missing name, start_time or end_time given as a number. These raise FormatError.
    const std::vector<std::string> wrongShape = {
        R"({"name": "V", "start_time": "1|1|0"})",
        R"({"number": "3", "name": "V", "start_time": "1|1|0"})",
        R"({"number": 3.5, "name": "V", "start_time": "1|1|0"})",
        R"({"number": 3, "start_time": "1|1|0"})",
        R"({"number": 3, "name": "V", "start_time": 480})",
        R"({"number": 3, "name": "V", "start_time": "1|1|0", "end_time": 5})",
    };
    for (const auto& text : wrongShape)
        EXPECT_THROW(Marker::fromJson(Json::parse(text)), FormatError) << text;
    // A start_time that is text but malformed, here two fields instead of three, fails in the
    // location parser and so raises ArgumentError, not FormatError.
    EXPECT_THROW(Marker::fromJson(Json::parse(R"({"number": 3, "name": "V", "start_time": "1|1"})")), ArgumentError);
}

TEST(EditModeOptionsReader, EmptyFullAndWrong)
{
    // The switches sit under edit_mode_options; an empty inner object gives the defaults, and a
    // null or missing switch reads as false.
    EXPECT_EQ(EditModeOptions::fromJson(Json::parse(R"({"edit_mode_options": {}})")), EditModeOptions{});
    const auto options = EditModeOptions::fromJson(Json::parse(R"({"edit_mode_options": {
        "tab_to_transients": true, "link_timeline_and_edit_selection": null,
        "link_track_and_edit_selection": true, "mirrored_midi_editing": true, "layered_editing": false}})"));
    EXPECT_TRUE(options.tabToTransients);
    EXPECT_FALSE(options.linkTimelineAndEditSelection);
    EXPECT_TRUE(options.linkTrackAndEditSelection);
    EXPECT_TRUE(options.mirroredMidiEditing);
    EXPECT_FALSE(options.markersFollowEdit);
    // The writer emits all eight switches, including those the input left out, so the written form
    // reads back equal.
    EXPECT_EQ(options.toJson().dump(),
              R"({"edit_mode_options":{"tab_to_transients":true,"link_timeline_and_edit_selection":false,)"
              R"("link_track_and_edit_selection":true,"insertion_follows_playback":false,)"
              R"("automation_follows_edit":false,"markers_follow_edit":false,"mirrored_midi_editing":true,)"
              R"("layered_editing":false}})");
    EXPECT_EQ(EditModeOptions::fromJson(options.toJson()), options);
    // A missing wrapper, a wrapper that is not an object, and a switch that is not a boolean (1
    // here) are all refused.
    EXPECT_THROW(EditModeOptions::fromJson(Json::parse("{}")), FormatError);
    EXPECT_THROW(EditModeOptions::fromJson(Json::parse(R"({"edit_mode_options": []})")), FormatError);
    EXPECT_THROW(EditModeOptions::fromJson(Json::parse(R"({"edit_mode_options": {"layered_editing": 1}})")),
                 FormatError);
}

TEST(EditModeOptionsCopies, CopyWithAndWithOption)
{
    // copyWith overrides only the switches named in its argument, and an explicit false still
    // overrides a true base value; an empty argument returns a copy equal to base.
    const EditModeOptions base{.tabToTransients = true, .layeredEditing = true};
    const auto copy = base.copyWith({.linkTrackAndEditSelection = true, .layeredEditing = false});
    EXPECT_TRUE(copy.tabToTransients);
    EXPECT_TRUE(copy.linkTrackAndEditSelection);
    EXPECT_FALSE(copy.layeredEditing);
    EXPECT_EQ(base.copyWith({}), base);
    // Each option sets its own switch (the one whose key is the option's name in snake case) and no other.
    const auto snakeCase = [](std::string_view name) {
        std::string out;
        for (const char c : name) {
            // Each capital becomes an underscore plus its lower case, so linkTrackAndEditSelection
            // turns into link_track_and_edit_selection.
            if (c >= 'A' && c <= 'Z')
                out += std::string("_") + static_cast<char>(c - 'A' + 'a');
            else
                out += c;
        }
        return out;
    };
    // For every enum value, setting it on a default set and dumping the inner map (recordToJson,
    // without the edit_mode_options wrapper) must leave exactly one key true, named after that
    // option; clearing it again must give back the defaults.
    for (const auto option : enumValues<EditModeOption>()) {
        const auto set = EditModeOptions{}.withOption(option, true);
        const auto inner = recordToJson(set);
        std::vector<std::string> on;
        for (const auto& [key, value] : inner.items())
            if (value.get<bool>())
                on.push_back(key);
        EXPECT_EQ(on, std::vector<std::string>{snakeCase(enumName(option))});
        EXPECT_EQ(set.withOption(option, false), EditModeOptions{});
    }
    EXPECT_TRUE(EditModeOptions{}.withOption(EditModeOption::linkTrackAndEditSelection, true).linkTrackAndEditSelection);
}

TEST(TrackRecord, JsonForm)
{
    // Fields left out of the initialiser keep their defaults; below, the unset optional members
    // timebase and parentFolderName are written as null and the unset flags as false.
    Track track{.id = "t1", .name = "Bus", .type = TrackType::routingFolder, .format = TrackFormat::stereo,
                .isMuted = true, .parentFolderId = "t0"};
    EXPECT_EQ(track.toJson().dump(),
              R"({"id":"t1","name":"Bus","type":"routingFolder","format":"stereo","timebase":null,"isMuted":true,)"
              R"("isSoloed":false,"isSoloSafe":false,"isRecordEnabled":false,"isSelected":false,"isHidden":false,)"
              R"("parentFolderName":null,"parentFolderId":"t0"})");
    EXPECT_EQ(Track::fromJson(track.toJson()), track);
    auto json = track.toJson();
    // A flag given as text instead of a boolean is refused.
    json["isMuted"] = "yes";
    EXPECT_THROW(Track::fromJson(json), FormatError);
}

TEST(FileLocationRecord, JsonTextAndHash)
{
    const FileLocation online{"/a.wav", true, "f1"};
    // Unlike the other records here, an absent fileId is omitted from the JSON rather than written
    // as null, while toString still prints it as null.
    const FileLocation offline{"/b.wav", false, std::nullopt};
    EXPECT_EQ(online.toJson().dump(), R"({"path":"/a.wav","isOnline":true,"fileId":"f1"})");
    EXPECT_EQ(offline.toJson().dump(), R"({"path":"/b.wav","isOnline":false})");
    EXPECT_EQ(online.toString(), "FileLocation(path: /a.wav, isOnline: true, fileId: f1)");
    EXPECT_EQ(offline.toString(), "FileLocation(path: /b.wav, isOnline: false, fileId: null)");
    EXPECT_EQ(FileLocation::fromJson(offline.toJson()), offline);
    // The third element equals the first, so the set keeps two: equal locations hash equal, as the
    // last check also shows.
    std::unordered_set<FileLocation> set{online, offline, FileLocation{"/a.wav", true, "f1"}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(std::hash<FileLocation>{}(online), std::hash<FileLocation>{}(FileLocation{"/a.wav", true, "f1"}));
}

TEST(ParameterRecords, ExportMixJson)
{
    // Enums are written by name here (wav, rate48000, bit24) and each location as a map tagged
    // with its kind.
    const ExportMixParameters params{.name = "Mix",
                                     .fileFormat = ExportAudioFormat::wav,
                                     .sampleRate = SampleRate::rate48000,
                                     .bitDepth = BitDepth::bit24,
                                     .startTime = L::fromBarBeat(1, 1, 0),
                                     .endTime = L::fromSample(96000),
                                     .audioSources = {{"Out 1-2", ExportAudioSourceType::physicalOut}},
                                     .offlineBounce = true,
                                     .interleaved = true};
    EXPECT_EQ(params.toJson().dump(),
              R"({"name":"Mix","fileFormat":"wav","sampleRate":"rate48000","bitDepth":"bit24",)"
              R"("startTime":{"type":"barsBeats","bar":1,"beat":1,"tick":0},)"
              R"("endTime":{"type":"samples","sample":96000},)"
              R"("audioSources":[{"name":"Out 1-2","type":"physicalOut"}],"offlineBounce":true,"interleaved":true})");
    EXPECT_EQ(ExportMixParameters::fromJson(params.toJson()), params);
}

TEST(ParameterRecords, TrackBounceJsonUsesEnumTexts)
{
    // Members not set here keep their defaults, visible in the dump: fileName bounce,
    // outputDirectory /tmp, sampleRate rate48000 and the other flags false.
    TrackBounceParams params;
    params.startLocation = L::fromMinutesSeconds(0, 1, 0);
    params.endLocation = L::fromMinutesSeconds(0, 9, 0);
    params.fileFormat = SessionAudioFormat::aiff;
    params.bitDepth = BitDepth::bit16;
    params.includeEffects = true;
    // Unlike ExportMixParameters, format and bit depth are written as their display texts (AIFF,
    // 16), not as enum names.
    EXPECT_EQ(params.toJson().dump(),
              R"({"fileName":"bounce","outputDirectory":"/tmp",)"
              R"("startLocation":{"type":"minutesSeconds","minutes":0,"seconds":1,"milliseconds":0},)"
              R"("endLocation":{"type":"minutesSeconds","minutes":0,"seconds":9,"milliseconds":0},)"
              R"("fileFormat":"AIFF","bitDepth":"16","sampleRate":"rate48000","offlineBounce":false,)"
              R"("importAfterBounce":false,"includeEffects":true,"includeAutomation":false})");
    EXPECT_EQ(TrackBounceParams::fromJson(params.toJson()), params);
    auto json = params.toJson();
    // A missing fileName and a null outputDirectory read back as the defaults, so the result still
    // equals params.
    json.erase("fileName");
    json["outputDirectory"] = nullptr;
    EXPECT_EQ(TrackBounceParams::fromJson(json), params);
    // 20 is not a known bit depth text, so the read fails.
    json["bitDepth"] = "20";
    EXPECT_THROW(TrackBounceParams::fromJson(json), FormatError);
}

TEST(ParameterRecords, QuantizeOptionsWriteUnsetSettingsAsNull)
{
    // Settings left out are optional and written as null; the booleans left out default to false.
    const ClipQuantizeOptions options{.grid = QuantizeGrid::sixteenth, .gridOption = QuantizeGridOption::triplet,
                                      .noteOn = true, .swing = 50, .strength = 100};
    EXPECT_EQ(options.toJson().dump(),
              R"({"grid":"sixteenth","gridOption":"triplet","noteOn":true,"noteOff":false,)"
              R"("preserveNoteDuration":false,"swing":50,"strength":100,"enableTuplet":null,"tupletNumber":null,)"
              R"("tupletTime":null,"offset":null,"randomize":null,"includeWithin":null,"excludeWithin":null})");
    EXPECT_EQ(ClipQuantizeOptions::fromJson(options.toJson()), options);
}

TEST(PluginReference, WhenDispatchesTheCategory)
{
    // when passes the plugin's category to the given function and returns its result, here the
    // category's display text; equality follows the category.
    const auto plugin = Plugin::ofCategory(PluginCategory::deesser);
    EXPECT_EQ(plugin.when([](PluginCategory category) { return toString(category); }), "De-Esser");
    EXPECT_EQ(plugin, Plugin::ofCategory(PluginCategory::deesser));
    EXPECT_NE(plugin, Plugin::ofCategory(PluginCategory::eq));
}

} // namespace
} // namespace tandrel
