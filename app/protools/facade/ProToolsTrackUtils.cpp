/*
 * Converts track types, formats and timebases between domain enums, PTSL enum names and the words
 * the AppleScript files use, and reads one GetTrackList item into a Track. Outgoing conversions
 * log and substitute a default for values PTSL cannot take; incoming ones log and read as unknown.
 * trackFromPtsl first checks the format and timebase texts against PTSL's full name lists, so a
 * real but unmapped name such as "TF_5_1" loads as unknown while a name outside the lists fails
 * the item. Suffix matching and the preset root are thin wrappers over shared helpers.
 */
#include "ProToolsTrackUtils.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "daw/integration/PresetTargetTrack.h"
#include "daw/presets/PresetFolders.h"
#include "daw/values/TextMatching.h"

#include <algorithm>
#include <array>

namespace tandrel {

namespace {

// Every TrackFormat name a listing may carry. Only mono and stereo have a domain format; a
// surround or immersive track lists with format unknown instead of failing the whole list.
constexpr std::array<std::string_view, 28> kPtslTrackFormatNames{
    "TF_None",   "TF_Mono",     "TF_Stereo",   "TF_LCR",      "TF_LCRS",    "TF_Quad",    "TF_5_0",
    "TF_5_1",    "TF_6_0",      "TF_6_1",      "TF_7_0",      "TF_7_1",     "TF_7_0_SDDS", "TF_7_1_SDDS",
    "TF_7_0_2",  "TF_7_1_2",    "TF_5_0_2",    "TF_5_1_2",    "TF_5_0_4",   "TF_5_1_4",   "TF_7_0_4",
    "TF_7_1_4",  "TF_7_0_6",    "TF_7_1_6",    "TF_9_0_4",    "TF_9_1_4",   "TF_9_0_6",   "TF_9_1_6",
};

// TTB_None passes the name check but has no domain timebase, so it reads as unknown.
constexpr std::array<std::string_view, 3> kPtslTrackTimebaseNames{"TTB_None", "TTB_Samples", "TTB_Ticks"};

std::string typeDisplay(TrackType type)
{
    return std::string(enumText(type));
}

// A member that, when present, must be a text.
std::string textOrEmpty(const Json& item, std::string_view key)
{
    // A missing member gives an empty text, so id, name and the parent-folder fields are "" rather
    // than absent.
    return json::valueOr<std::string>(item, key, std::string());
}

} // namespace

std::string scriptTrackType(TrackType type)
{
    // Types with no script word break out to the log below; for master the script gets enumName's
    // text instead of a track word.
    switch (type) {
    case TrackType::audio: return "Audio";
    case TrackType::midi: return "MIDI Track";
    case TrackType::aux: return "Aux Track";
    case TrackType::instrument: return "Inst Track";
    case TrackType::unknown:
    case TrackType::group:
    case TrackType::master:
    case TrackType::folder:
    case TrackType::routingFolder: break;
    }
    LogService::e("Unknown track type: " + typeDisplay(type));
    return std::string(enumName(type));
}

ptsl::TrackType toPtslTrackType(TrackType type)
{
    using P = ptsl::TrackType;
    switch (type) {
    case TrackType::audio: return P::TT_Audio;
    case TrackType::midi: return P::TT_Midi;
    case TrackType::aux: return P::TT_Aux;
    case TrackType::group: return P::TT_RoutingFolder;
    case TrackType::master: return P::TT_Master;
    case TrackType::instrument: return P::TT_Instrument;
    case TrackType::folder: return P::TT_BasicFolder;
    case TrackType::unknown:
    case TrackType::routingFolder: break;
    }
    LogService::e("Unknown track type: " + typeDisplay(type) + ", defaulting to audio");
    return P::TT_Audio;
}

ptsl::TrackFormat toPtslTrackFormat(TrackFormat format)
{
    switch (format) {
    case TrackFormat::mono: return ptsl::TrackFormat::TF_Mono;
    case TrackFormat::stereo: return ptsl::TrackFormat::TF_Stereo;
    case TrackFormat::unknown: break;
    }
    LogService::e("Unknown track format: " + std::string(enumText(format)) + ", defaulting to mono");
    return ptsl::TrackFormat::TF_Mono;
}

ptsl::TrackTimebase toPtslTrackTimeBase(Timebase timebase)
{
    if (timebase == Timebase::samples)
        return ptsl::TrackTimebase::TTB_Samples;
    if (timebase == Timebase::ticks)
        return ptsl::TrackTimebase::TTB_Ticks;
    LogService::e("Unknown track timebase: " + std::string(enumText(timebase)) + ", defaulting to ticks");
    return ptsl::TrackTimebase::TTB_Ticks;
}

TrackType convertFromPTSLTrackType(const std::optional<std::string>& ptslName)
{
    if (ptslName) {
        const std::string& name = *ptslName;
        if (name == "TT_Audio")
            return TrackType::audio;
        if (name == "TT_Midi")
            return TrackType::midi;
        if (name == "TT_Instrument")
            return TrackType::instrument;
        if (name == "TT_Aux")
            return TrackType::aux;
        if (name == "TT_BasicFolder")
            return TrackType::folder;
        if (name == "TT_RoutingFolder")
            return TrackType::routingFolder;
    }
    // A missing type logs as "null"; an empty text logs with nothing after the colon.
    LogService::e("Unknown track type: " + ptslName.value_or("null"));
    return TrackType::unknown;
}

bool isPtslTrackFormatName(std::string_view name)
{
    // Linear search over 28 names; comparison is exact, so "tf_mono" fails.
    return std::find(kPtslTrackFormatNames.begin(), kPtslTrackFormatNames.end(), name) != kPtslTrackFormatNames.end();
}

bool isPtslTrackTimebaseName(std::string_view name)
{
    return std::find(kPtslTrackTimebaseNames.begin(), kPtslTrackTimebaseNames.end(), name)
           != kPtslTrackTimebaseNames.end();
}

TrackFormat fromPtslTrackFormat(std::string_view ptslName)
{
    if (ptslName == "TF_Mono")
        return TrackFormat::mono;
    if (ptslName == "TF_Stereo")
        return TrackFormat::stereo;
    LogService::e("Unknown track format: " + std::string(ptslName));
    return TrackFormat::unknown;
}

Timebase fromPtslTrackTimeBase(std::string_view ptslName)
{
    if (ptslName == "TTB_Ticks")
        return Timebase::ticks;
    if (ptslName == "TTB_Samples")
        return Timebase::samples;
    LogService::e("Unknown track timebase: " + std::string(ptslName));
    return Timebase::unknown;
}

bool toBool(const Json* value)
{
    if (value == nullptr)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_string()) {
        // Lowercased before comparing: "TRUE" and "True" count, but " true" with a space or "1" do
        // not.
        return asciiLower(value->get_ref<const std::string&>()) == "true";
    }
    return false;
}

bool boolFromTrackAttributeState(const Json* value)
{
    if (value == nullptr)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        // Case matters here, unlike toBool: "True" or "setexplicitly" read false.
        return text == "SetExplicitly" || text == "true";
    }
    return false;
}

Track trackFromPtsl(const Json& item)
{
    // Checked first so a non-object item raises before any member is read.
    if (!item.is_object())
        json::throwNotObject("track_list item", item);

    // A shared empty object stands in when track_attributes is absent, so the lookups below need
    // no separate branch.
    static const Json kNoAttributes = Json::object();
    const Json* attributesMember = json::find(item, "track_attributes");
    // Present but not an object fails the item; absent is allowed.
    if (attributesMember && !attributesMember->is_object())
        json::throwNotObject("track_attributes", *attributesMember);
    const Json& attributes = attributesMember ? *attributesMember : kNoAttributes;
    const auto attribute = [&attributes](std::string_view key) { return json::find(attributes, key); };

    // Both texts are required and checked before the Track is built, so a bad format or timebase
    // fails the item with FormatError instead of reading as unknown.
    const auto format = json::require<std::string>(item, "format");
    if (!isPtslTrackFormatName(format))
        throw FormatError("No PTSL track format is named \"" + format + "\"");
    const auto timebase = json::require<std::string>(item, "timebase");
    if (!isPtslTrackTimebaseName(timebase))
        throw FormatError("No PTSL track timebase is named \"" + timebase + "\"");

    Track track;
    track.id = textOrEmpty(item, "id");
    track.name = textOrEmpty(item, "name");
    // type is optional: a missing member becomes nullopt, which logs and reads as unknown.
    track.type = convertFromPTSLTrackType(json::optional<std::string>(item, "type"));
    track.format = fromPtslTrackFormat(format);
    track.timebase = fromPtslTrackTimeBase(timebase);
    // The four state flags accept booleans or any-case "true"; selected and hidden go through the
    // stricter reader that also takes "SetExplicitly".
    track.isMuted = toBool(attribute("is_muted"));
    track.isSoloed = toBool(attribute("is_soloed"));
    track.isSoloSafe = toBool(attribute("is_soloed_safe"));
    track.isRecordEnabled = toBool(attribute("is_record_enabled"));
    track.isSelected = boolFromTrackAttributeState(attribute("is_selected"));
    track.isHidden = boolFromTrackAttributeState(attribute("is_hidden"));
    track.parentFolderName = textOrEmpty(item, "parent_folder_name");
    track.parentFolderId = textOrEmpty(item, "parent_folder_id");
    return track;
}

bool isMatchingTrack(std::string_view name, std::string_view base)
{
    // Any suffix index counts as a match, including the base itself; only nullopt does not.
    return trackNameSuffixIndex(name, base).has_value();
}

std::int64_t trackSuffixIndex(std::string_view name, std::string_view base)
{
    // value_or(0) folds no match and the base itself into the same 0, so pair it with
    // isMatchingTrack when the difference matters.
    return trackNameSuffixIndex(name, base).value_or(0);
}

std::string getYoxPresetRoot()
{
    return PresetFolders::presetRoot();
}

} // namespace tandrel
