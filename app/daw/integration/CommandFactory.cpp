/*
 * Turns an operation described in JSON into a command object. createCommand checks that the data
 * is a map, logs it and routes on operationType: the track family may give either a built command
 * or a request that the preset builder turns into one asynchronously, while every other family
 * gives a command or null. Within a family the action member picks a row; members that feed a
 * command go through the strict readers, while members that only pick a row go through lenient
 * looks, which treat an absent or non-text value as no match. A null command is logged as not
 * found and returned.
 */
#include "CommandFactory.h"

#include "daw/commands/AllCommands.h"
#include "daw/integration/DeleteTracksCommand.h"
#include "daw/integration/TrackPresetCommandBuilder.h"
#include "daw/integration/TrackPresetDescriptor.h"
#include "daw/values/BitDepth.h"
#include "daw/values/CreateSessionParams.h"
#include "daw/values/EditMode.h"
#include "daw/values/EditTool.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/ExportAudioSourceType.h"
#include "daw/values/ExportMixParameters.h"
#include "daw/values/FileLocationTypeFilter.h"
#include "daw/values/Insert.h"
#include "daw/values/Plugin.h"
#include "daw/values/PluginCategory.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/Timebase.h"
#include "daw/values/TimelineLocation.h"
#include "daw/values/TrackBounceParams.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"
#include "daw/values/ZoomDimension.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tandrel {

namespace {

using BuiltCommand = std::unique_ptr<CommandBase>;
using Facade = std::shared_ptr<DAWFacade>;

// ---- strict readers: a present value must have exactly the stated type ----

std::string text(const Json& data, std::string_view key)
{
    return json::require<std::string>(data, key);
}

std::optional<std::string> optionalText(const Json& data, std::string_view key)
{
    return json::optional<std::string>(data, key);
}

std::string textOr(const Json& data, std::string_view key, std::string fallback)
{
    return json::valueOr<std::string>(data, key, std::move(fallback));
}

bool flag(const Json& data, std::string_view key)
{
    return json::require<bool>(data, key);
}

bool flagOr(const Json& data, std::string_view key, bool fallback)
{
    return json::valueOr<bool>(data, key, fallback);
}

// Integers are accepted where a real is expected (agents write -6 for a volume).
double real(const Json& data, std::string_view key)
{
    return json::require<double>(data, key);
}

std::int64_t integer(const Json& data, std::string_view key)
{
    return json::require<std::int64_t>(data, key);
}

std::int64_t integerOr(const Json& data, std::string_view key, std::int64_t fallback)
{
    return json::valueOr<std::int64_t>(data, key, fallback);
}

TrackType trackTypeAt(const Json& data, std::string_view key)
{
    return trackTypeFromString(text(data, key));
}

TimelineLocation barsAt(const Json& data, std::string_view key, std::string fallback)
{
    // A given text and the fallback go through the same bars-and-beats parse.
    return TimelineLocation::parse(textOr(data, key, std::move(fallback)), TimelineLocationType::barsBeats);
}

// ---- lenient looks, for the members that only select a row ----

// The member's text, or null when it is absent or not a text.
const std::string* textIfPresent(const Json& data, std::string_view key)
{
    const Json* value = json::find(data, key);
    // A pointer into data, valid only while data lives unchanged; numbers, maps and other non-text
    // members read as absent.
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

bool textEquals(const Json& data, std::string_view key, std::string_view expected)
{
    const std::string* value = textIfPresent(data, key);
    return value && *value == expected;
}

bool is(const std::string* action, std::string_view expected)
{
    // A null action, from an absent or non-text member, matches nothing.
    return action && *action == expected;
}

bool contains(const std::string& text, std::string_view piece)
{
    // A substring test, used by the session family so that several spellings of one action reach
    // the same row.
    return text.find(piece) != std::string::npos;
}

// A nested map that a row reads members of: it has to be there and be a map.
const Json& nestedMap(const Json& data, std::string_view key)
{
    const Json* nested = json::find(data, key);
    // Unlike the lenient looks, a missing or non-map member goes to json::throwMissing or
    // json::throwNotObject instead of counting as no match, so the row that needs it does not go
    // on.
    if (!nested)
        json::throwMissing(key);
    if (!nested->is_object())
        json::throwNotObject(key, *nested);
    return *nested;
}

const Json& updateTypeOf(const Json& data)
{
    // Every update row reads its details from the nested updateType map, which must be there once
    // such a row is tried.
    return nestedMap(data, "updateType");
}

// A value as log lines show it: a text as it stands, a missing value as null.
std::string shownValue(const Json* value)
{
    // Example: the text track shows as track, a missing or null value as null, and the number 3 as
    // its JSON dump, 3.
    if (!value || value->is_null())
        return "null";
    if (value->is_string())
        return value->get<std::string>();
    return json::dumpSafe(*value);
}

template <class C, class... Args>
BuiltCommand make(const Facade& facade, Args&&... args)
{
    // Each command is constructed with the facade first, then the row's arguments in order.
    return std::make_unique<C>(facade, std::forward<Args>(args)...);
}

// ---- track presets: built by the builder, which reads the session's tracks ----

struct TrackPresetRequest {
    // Everything the preset builder needs, read from the operation before createCommand suspends;
    // createCommand moves the texts and descriptor out of it.
    std::string trackName;
    TrackType trackType;
    TrackFormat format;
    Timebase timebase;
    TrackPresetDescriptor descriptor;
    // True for the create action, false for an update's preset row.
    bool isCreateNewTrack;
};

// A preset part as the agents write it ("Male Vocal"), or as the backend's operations carry it: a
// record of its own whose "value" holds the text ({"trackUpdateAction": "sound", "value": "Male Vocal"}).
// Where to read the part's text: the record and key that hold it.
struct PresetPart {
    // A reference into the operation's JSON, so a PresetPart must not outlive the data it was
    // taken from.
    const Json& holder;
    std::string_view key;
};

PresetPart presetPart(const Json& source, std::string_view key)
{
    const auto found = source.find(key);
    // Example: {"sound": {"value": "Male Vocal"}} gives the inner record and "value", while
    // {"sound": "Male Vocal"} gives source and "sound"; a map without value is read as the member
    // itself and is then rejected by the strict text read.
    if (found != source.end() && found->is_object() && found->contains("value"))
        return {*found, "value"};
    return {source, key};
}

std::string presetText(const Json& source, std::string_view key)
{
    const PresetPart part = presetPart(source, key);
    return text(part.holder, part.key);
}

std::optional<std::string> optionalPresetText(const Json& source, std::string_view key)
{
    const PresetPart part = presetPart(source, key);
    return optionalText(part.holder, part.key);
}

TrackPresetDescriptor descriptorFrom(const Json& source, std::optional<std::string> subtypeFallback)
{
    TrackPresetDescriptor descriptor;
    // sound and adjective are required; only the subtype may be absent.
    descriptor.sound = presetText(source, "sound");
    descriptor.soundSubtype = optionalPresetText(source, "soundSubtype");
    // A subtype given in the data wins; otherwise the caller's fallback applies, an empty text for
    // create and none for an update.
    if (!descriptor.soundSubtype)
        descriptor.soundSubtype = std::move(subtypeFallback);
    descriptor.adjective = presetText(source, "adjective");
    return descriptor;
}

TrackPresetRequest presetRequest(const Json& data, TrackPresetDescriptor descriptor, bool isCreateNewTrack)
{
    // name and type are required; a missing format or timebase is passed to its converter as empty
    // text.
    auto trackName = text(data, "name");
    const auto trackType = trackTypeAt(data, "type");
    const auto format = trackFormatFromString(textOr(data, "format", ""));
    const auto timebase = timebaseFromString(textOr(data, "timebase", ""));
    return {std::move(trackName), trackType, format, timebase, std::move(descriptor), isCreateNewTrack};
}

// ---- family "track" ----

// A command, null when no row matched, or a request that the preset builder still has to build.
using TrackRow = std::variant<BuiltCommand, TrackPresetRequest>;

BuiltCommand trackBounce(const Json& data, const Facade& facade)
{
    // trackName wins over name; with neither, the row throws instead of returning null.
    auto trackName = optionalText(data, "trackName");
    if (!trackName)
        trackName = optionalText(data, "name");
    if (!trackName)
        throw ArgumentError("trackName is required for bounceTrack");

    TrackBounceParams params;
    // The defaults span bar 1 to bar 2 and write a wav named bounce into /tmp at bit24 and
    // rate48000, offline, with effects and automation, without importing the result.
    params.startLocation = barsAt(data, "startLocation", "1|1|0");
    params.endLocation = barsAt(data, "endLocation", "2|1|0");
    params.fileName = textOr(data, "fileName", "bounce");
    params.outputDirectory = textOr(data, "outputDirectory", "/tmp");
    params.fileFormat = sessionAudioFormatFromString(textOr(data, "fileFormat", "wav"));
    params.bitDepth = bitDepthFromString(textOr(data, "bitDepth", "bit24"));
    params.sampleRate = sampleRateFromString(textOr(data, "sampleRate", "rate48000"));
    params.offlineBounce = flagOr(data, "offlineBounce", true);
    params.importAfterBounce = flagOr(data, "importAfterBounce", false);
    params.includeEffects = flagOr(data, "includeEffects", true);
    params.includeAutomation = flagOr(data, "includeAutomation", true);
    return make<BounceTrackCommand>(facade, std::move(*trackName), std::move(params));
}

// The rows of a track "update"; null when its trackUpdateAction names none of them.
TrackRow trackUpdate(const Json& data, const Facade& facade)
{
    // updateType is required for any track update, before the update action is even known.
    const Json& update = updateTypeOf(data);
    const std::string* what = textIfPresent(update, "trackUpdateAction");
    if (!what)
        return BuiltCommand();

    if (*what == "preset") {
        const Json* preset = json::find(data, "preset");
        // A preset member that is present and not null is the source and must be a map; otherwise
        // the parts come from updateType itself, in either shape presetPart accepts.
        const Json& source = preset && !preset->is_null() ? nestedMap(data, "preset") : update;
        return presetRequest(data, descriptorFrom(source, std::nullopt), false);
    }
    if (*what == "solo") {
        // List rows take a trackNames array or a single name through _getTrackNames.
        auto names = CommandFactory::_getTrackNames(data);
        // value must be a boolean read strictly, with no default; the solo, mute, record-enable,
        // record-safe and select rows all read it this way.
        return make<SoloTracksCommand>(facade, std::move(names), flag(update, "value"));
    }
    if (*what == "mute") {
        auto names = CommandFactory::_getTrackNames(data);
        return make<MuteTracksCommand>(facade, std::move(names), flag(update, "value"));
    }
    if (*what == "recording") {
        auto names = CommandFactory::_getTrackNames(data);
        const auto trackType = trackTypeAt(data, "type");
        // Record enable is the only list row that also needs the track type.
        return make<RecordEnableTracksCommand>(facade, std::move(names), trackType, flag(update, "value"));
    }
    if (*what == "recordSafe") {
        auto names = CommandFactory::_getTrackNames(data);
        return make<RecordSafeEnableTracksCommand>(facade, std::move(names), flag(update, "value"));
    }
    if (*what == "trackName") {
        auto currentName = text(data, "name");
        // The track is found by name, and its new name is updateType's value.
        return make<RenameTrackCommand>(facade, std::move(currentName), text(update, "value"));
    }
    if (*what == "select") {
        auto names = CommandFactory::_getTrackNames(data);
        return make<SelectTracksByNameCommand>(facade, std::move(names), flag(update, "value"));
    }
    if (*what == "volume") {
        auto trackName = text(data, "name");
        const auto trackType = trackTypeAt(data, "type");
        // An integer such as -6 reads as -6.0; absolute is false when missing.
        const auto volume = real(update, "value");
        const auto absolute = flagOr(update, "absolute", false);
        return make<SetTrackVolumeCommand>(facade, std::move(trackName), trackType, volume, absolute);
    }
    if (*what == "pan")
        throw ArgumentError("Pan update not supported through command factory. Construct SetTrackPanCommand directly");
    if (*what == "input") {
        auto trackName = text(data, "name");
        // The input and output rows read the port from updateType's name member, not its value.
        return make<SetInputForTrackCommand>(facade, std::move(trackName), text(update, "name"));
    }
    if (*what == "output") {
        auto trackName = text(data, "name");
        return make<SetOutputForTrackCommand>(facade, std::move(trackName), text(update, "name"));
    }
    return BuiltCommand();
}

TrackRow trackFamily(const Json& data, const Facade& facade)
{
    // Only create and preset updates give a request; every other row is built here.
    const std::string* action = textIfPresent(data, "action");
    if (is(action, "create")) {
        // create requires a preset map with sound and adjective; a missing subtype becomes empty
        // text.
        auto descriptor = descriptorFrom(nestedMap(data, "preset"), std::string());
        return presetRequest(data, std::move(descriptor), true);
    }
    if (is(action, "getTracks"))
        return make<GetTracksCommand>(facade);
    if (is(action, "remove"))
        return make<DeleteTracksCommand>(facade, CommandFactory::_getTrackNames(data));
    if (is(action, "findFirstFreeInsertSlot")) {
        auto trackName = text(data, "name");
        const auto trackType = trackTypeAt(data, "type");
        // insertGroup may be absent; a present non-text one is rejected by the strict reader.
        return make<FindFirstFreeInsertSlotCommand>(facade, std::move(trackName), trackType,
                                                    optionalText(data, "insertGroup"));
    }
    if (is(action, "update")) {
        auto row = trackUpdate(data, facade);
        const auto* command = std::get_if<BuiltCommand>(&row);
        // Example: a volume update returns its command here, while an update action no row knows,
        // such as color, carries on and ends in the final null.
        if (!command || *command)
            return row;
        // An update nobody handles goes on to the rows below, which do not match it either.
    }
    if (is(action, "createPlaylist")) {
        auto trackName = text(data, "trackName");
        return make<CreatePlaylistCommand>(facade, std::move(trackName), text(data, "playlistName"));
    }
    if (is(action, "getInput")) {
        const Json* trackName = json::find(data, "trackName");
        // trackName is used when present and not null; otherwise name is required.
        return make<GetTrackInputCommand>(facade,
                                          trackName && !trackName->is_null() ? text(data, "trackName")
                                                                            : text(data, "name"));
    }
    if (is(action, "setTracksFrozen")) {
        auto names = CommandFactory::_getTrackNames(data);
        // Each list-setting row has its own default when its flag is missing: frozen and
        // inputMonitor false, shown, active and open true.
        return make<SetTracksFrozenCommand>(facade, std::move(names), flagOr(data, "frozen", false));
    }
    if (is(action, "setTracksShown")) {
        auto names = CommandFactory::_getTrackNames(data);
        return make<SetTracksShownCommand>(facade, std::move(names), flagOr(data, "shown", true));
    }
    if (is(action, "setTracksActive")) {
        auto names = CommandFactory::_getTrackNames(data);
        return make<SetTracksActiveCommand>(facade, std::move(names), flagOr(data, "active", true));
    }
    if (is(action, "setTracksInputMonitor")) {
        auto names = CommandFactory::_getTrackNames(data);
        return make<SetTracksInputMonitorCommand>(facade, std::move(names), flagOr(data, "inputMonitor", false));
    }
    if (is(action, "setTracksOpen")) {
        auto names = CommandFactory::_getTrackNames(data);
        return make<SetTracksOpenCommand>(facade, std::move(names), flagOr(data, "open", true));
    }
    if (is(action, "bounceTrack"))
        return trackBounce(data, facade);
    return BuiltCommand();
}

// ---- the other families ----

BuiltCommand hostFamily(const Json& data, const Facade& facade)
{
    // The only host row is isHostReady, which the connection controller builds through this
    // factory for every readiness check.
    if (textEquals(data, "action", "isHostReady"))
        return make<IsHostReadyCommand>(facade);
    return nullptr;
}

BuiltCommand sessionCreate(const Json& data, const Facade& facade)
{
    CreateSessionParams params;
    params.sessionName = text(data, "name");
    // The defaults 44100, 32 and WAV are spelled differently from the bounce row's rate48000 and
    // bit24; each goes through the same converter as a given value.
    params.sampleRate = sampleRateFromString(textOr(data, "sampleRate", "44100"));
    params.bitDepth = bitDepthFromString(textOr(data, "bitDepth", "32"));
    // Agents name the format "audioFormat"; "fileType" wins when both are there.
    auto fileType = optionalText(data, "fileType");
    if (!fileType)
        fileType = optionalText(data, "audioFormat");
    params.fileType = sessionAudioFormatFromString(fileType.value_or("WAV"));
    return make<CreateSessionCommand>(facade, std::move(params));
}

BuiltCommand sessionFileLocations(const Json& data, const Facade& facade)
{
    std::optional<std::vector<FileLocationTypeFilter>> filters;
    // filters stays absent when the member is missing; an empty array gives a present but empty
    // filter list, which the command receives differently from no filters.
    if (auto names = json::optional<std::vector<std::string>>(data, "filters")) {
        filters.emplace();
        filters->reserve(names->size());
        for (const auto& name : *names)
            filters->push_back(fileLocationTypeFilterFromString(name));
    }
    // The paging values stay absent when missing.
    auto pageLimit = json::optional<std::int64_t>(data, "pageLimit");
    auto pageOffset = json::optional<std::int64_t>(data, "pageOffset");
    return make<GetFileLocationsCommand>(facade, std::move(filters), pageLimit, pageOffset);
}

BuiltCommand sessionFamily(const Json& data, const Facade& facade)
{
    // Matched exactly before the substring tests, since openLastSession also contains open.
    if (textEquals(data, "action", "openLast") || textEquals(data, "action", "openLastSession"))
        return make<OpenLastSessionCommand>(facade);

    // The tests below look inside the action, so it has to be a text.
    const auto action = text(data, "action");
    // The order of the tests decides: an action holding open is opened by sessionPath before
    // close, create or save are tried.
    if (contains(action, "open"))
        return make<OpenSessionCommand>(facade, text(data, "sessionPath"));
    if (contains(action, "close"))
        return make<CloseSessionCommand>(facade, flagOr(data, "saveOnClose", true));
    if (contains(action, "create"))
        return sessionCreate(data, facade);
    // "saveSessionAs" holds "save" but not "saveAs": without its own test it would save in place.
    if (action == "saveSessionAs" || contains(action, "saveAs"))
        return make<SaveSessionAsCommand>(facade, text(data, "name"));
    if (contains(action, "save"))
        return make<SaveSessionCommand>(facade);
    // The transport commands are reached from the session family by exact name; the transport
    // family itself only sets count-off bars.
    if (action == "startRecording")
        return make<StartRecordingCommand>(facade);
    if (action == "stopRecording")
        return make<StopRecordingCommand>(facade);
    if (action == "startPlayback")
        return make<StartPlaybackCommand>(facade);
    if (action == "stopPlayback")
        return make<StopPlaybackCommand>(facade);
    if (action == "transportState")
        return make<GetTransportStateCommand>(facade);
    if (action == "getTempo")
        return make<GetTempoCommand>(facade);
    if (action == "getFileLocations")
        return sessionFileLocations(data, facade);
    if (action == "update") {
        const Json& update = updateTypeOf(data);
        // Only a tempo update is handled; any other session update falls through to null, after
        // updateType has been required.
        if (textEquals(update, "updateAction", "tempo")) {
            const auto tempo = real(update, "value");
            return make<SetTempoCommand>(facade, tempo, flagOr(update, "absolute", false));
        }
    }
    return nullptr;
}

BuiltCommand pluginFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    if (is(action, "add")) {
        auto trackName = text(data, "trackName");
        // add and update read the track's type from trackType, but remove reads it from type.
        const auto trackType = trackTypeAt(data, "trackType");
        const auto position = insertFromString(text(data, "position"));
        const auto category = pluginCategoryFromString(text(data, "category"));
        // The plugin is chosen by category alone through Plugin::ofCategory; add reads no plugin
        // name.
        return make<LoadPluginCommand>(facade, std::move(trackName), trackType, position,
                                       Plugin::ofCategory(category));
    }
    if (is(action, "update")) {
        // Here updateType is the preset name as text, not the nested map the other families read.
        auto presetName = text(data, "updateType");
        auto pluginName = text(data, "name");
        auto trackName = text(data, "trackName");
        const auto trackType = trackTypeAt(data, "trackType");
        return make<SetPluginPresetCommand>(facade, std::move(presetName), std::move(pluginName),
                                            std::move(trackName), trackType, text(data, "position"));
    }
    if (is(action, "remove")) {
        auto trackName = text(data, "trackName");
        const auto trackType = trackTypeAt(data, "type");
        auto position = text(data, "position");
        return make<RemovePluginCommand>(facade, std::move(trackName), trackType, std::move(position),
                                         text(data, "name"));
    }
    return nullptr;
}

BuiltCommand busFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    // set and update build the same command; position and numberBus must be integers, and the
    // level comes from the updateType map.
    if (is(action, "set") || is(action, "update")) {
        auto trackName = text(data, "trackName");
        const auto trackType = trackTypeAt(data, "type");
        const auto position = integer(data, "position");
        const auto busNumber = integer(data, "numberBus");
        const auto level = real(updateTypeOf(data), "level");
        return make<SetBusLevelCommand>(facade, std::move(trackName), trackType, position, busNumber, level);
    }
    if (is(action, "remove")) {
        auto trackName = text(data, "trackName");
        const auto trackType = trackTypeAt(data, "type");
        const auto position = integer(data, "position");
        return make<RemoveBusCommand>(facade, std::move(trackName), trackType, position, integer(data, "numberBus"));
    }
    return nullptr;
}

BuiltCommand clickTrackFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    if (is(action, "create"))
        return make<CreateClickTrackCommand>(facade);
    if (is(action, "update")) {
        auto trackName = text(data, "name");
        // updateType must be a map holding a name text, passed after the track's name.
        return make<UpdateClickCommand>(facade, std::move(trackName), text(updateTypeOf(data), "name"));
    }
    return nullptr;
}

BuiltCommand navigationFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    if (is(action, "setStartLocation"))
        return make<SetTimelineStartLocationCommand>(facade, json::require<TimelineLocation>(data, "location"));
    if (is(action, "setEndLocation"))
        return make<SetTimelineEndLocationCommand>(facade, json::require<TimelineLocation>(data, "location"));
    if (is(action, "enableLoopPlayback"))
        return make<EnableLoopPlaybackCommand>(facade, flag(data, "enable"));
    if (is(action, "enablePreRoll"))
        return make<EnablePreRollCommand>(facade, flag(data, "enable"));
    if (is(action, "enablePostRoll"))
        return make<EnablePostRollCommand>(facade, flag(data, "enable"));
    if (is(action, "setPreRollDuration"))
        return make<SetPreRollDurationCommand>(facade, json::require<TimelineLocation>(data, "duration"));
    if (is(action, "setPostRollDuration"))
        return make<SetPostRollDurationCommand>(facade, json::require<TimelineLocation>(data, "duration"));
    if (is(action, "navigateToSessionStart"))
        return make<NavigateToSessionStartCommand>(facade);
    if (is(action, "navigateToNextRegion"))
        return make<NavigateToNextRegionCommand>(facade);
    return nullptr;
}

BuiltCommand viewFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    const bool zoomIn = is(action, "zoomIn");
    if (!zoomIn && !is(action, "zoomOut"))
        return nullptr;
    // Only the exact name selects vertical; anything else zooms horizontally.
    const auto dimension = textEquals(data, "dimension", "vertical") ? ZoomDimension::vertical
                                                                     : ZoomDimension::horizontal;
    // steps is 1 when missing and is passed on as read, with no check of its sign or size.
    const auto steps = integerOr(data, "steps", 1);
    if (zoomIn)
        return make<ZoomInTimelineCommand>(facade, dimension, steps);
    return make<ZoomOutTimelineCommand>(facade, dimension, steps);
}

BuiltCommand transportFamily(const Json& data, const Facade& facade)
{
    if (textEquals(data, "action", "setCountoffBars"))
        return make<SetCountoffBarsCommand>(facade, integer(data, "countoffBars"));
    return nullptr;
}

BuiltCommand editingFamily(const Json& data, const Facade& facade)
{
    const std::string* action = textIfPresent(data, "action");
    if (is(action, "duplicateSelection"))
        return make<DuplicateSelectionCommand>(facade);
    // count is 1 when missing.
    if (is(action, "repeatSelection"))
        return make<RepeatSelectionCommand>(facade, integerOr(data, "count", 1));
    if (is(action, "copy"))
        return make<CopyCommand>(facade);
    if (is(action, "paste"))
        return make<PasteCommand>(facade);
    if (is(action, "getEditMode"))
        return make<GetEditModeCommand>(facade);
    if (is(action, "setEditMode")) {
        const auto mode = optionalText(data, "mode");
        // A missing mode throws with the accepted names; a present mode that is not text is
        // rejected earlier by the strict reader.
        if (!mode)
            throw ArgumentError("Edit mode must be specified (slip, spot, grid, shuffle)");
        return make<SetEditModeCommand>(facade, editModeFromString(*mode));
    }
    if (is(action, "getEditTool"))
        return make<GetEditToolCommand>(facade);
    if (is(action, "setEditTool")) {
        const auto tool = optionalText(data, "tool");
        // As with the mode, a missing tool throws with the accepted names.
        if (!tool)
            throw ArgumentError(
                "Edit tool must be specified (zoomer, trim, selector, grabber, scrubber, pencil, smart)");
        return make<SetEditToolCommand>(facade, editToolFromString(*tool));
    }
    if (is(action, "clear"))
        return make<ClearCommand>(facade);
    if (is(action, "cut"))
        return make<CutCommand>(facade);
    if (is(action, "undo"))
        return make<UndoCommand>(facade);
    if (is(action, "redo"))
        return make<RedoCommand>(facade);
    return nullptr;
}

BuiltCommand importExportFamily(const Json& data, const Facade& facade)
{
    if (!textEquals(data, "action", "exportMix"))
        return nullptr;

    // Only the exact names select a source type; anything else is the physical output.
    auto sourceType = ExportAudioSourceType::physicalOut;
    if (const std::string* typeName = textIfPresent(data, "audioSourceType"))
        sourceType = enumFromName<ExportAudioSourceType>(*typeName).value_or(ExportAudioSourceType::physicalOut);
    auto sourceName = textOr(data, "audioSourceName", "Output 1-2");

    ExportMixParameters parameters;
    parameters.name = textOr(data, "name", "Export");
    parameters.fileFormat = exportAudioFormatFromString(textOr(data, "fileFormat", "wav"));
    parameters.sampleRate = sampleRateFromString(textOr(data, "sampleRate", "rate48000"));
    parameters.bitDepth = bitDepthFromString(textOr(data, "bitDepth", "bit24"));
    parameters.startTime = barsAt(data, "startTime", "1|1|0");
    parameters.endTime = barsAt(data, "endTime", "2|1|0");
    // Exactly one audio source is exported, made from the source name and type above.
    parameters.audioSources = {ExportAudioSource{std::move(sourceName), sourceType}};
    parameters.offlineBounce = flagOr(data, "offlineBounce", true);
    parameters.interleaved = flagOr(data, "interleaved", true);
    return make<ExportMixCommand>(facade, std::move(parameters));
}

BuiltCommand otherFamily(const std::string& family, const Json& data, const Facade& facade)
{
    // Family names are matched exactly; an unknown family gives null.
    if (family == "host")
        return hostFamily(data, facade);
    if (family == "session")
        return sessionFamily(data, facade);
    if (family == "plugin")
        return pluginFamily(data, facade);
    if (family == "bus")
        return busFamily(data, facade);
    if (family == "clickTrack")
        return clickTrackFamily(data, facade);
    if (family == "navigation")
        return navigationFamily(data, facade);
    if (family == "view")
        return viewFamily(data, facade);
    if (family == "transport")
        return transportFamily(data, facade);
    if (family == "editing")
        return editingFamily(data, facade);
    if (family == "importExport")
        return importExportFamily(data, facade);
    return nullptr;
}

} // namespace

std::vector<std::string> CommandFactory::_getTrackNames(const Json& data)
{
    // Shared with trackFamily and trackUpdate, which pass the whole operation.
    if (!data.is_object())
        json::throwNotObject("operation data", data);
    const Json* list = json::find(data, "trackNames");
    // A trackNames array wins and each element must be text; a trackNames member that is not an
    // array is ignored and name is tried.
    if (list && list->is_array())
        return json::read<std::vector<std::string>>(*list, "trackNames");
    if (auto name = optionalText(data, "name"))
        return {std::move(*name)};
    // With neither member the list is empty and nothing throws here.
    return {};
}

QCoro::Task<std::unique_ptr<CommandBase>> CommandFactory::createCommand(Json data, std::shared_ptr<DAWFacade> facade)
{
    // A non-map top level is rejected before any lookup, so the family helpers can assume a map.
    if (!data.is_object())
        json::throwNotObject("operation data", data);

    // The host-ready check runs every two seconds; logging it would drown the log.
    if (!textEquals(data, "action", "isHostReady") && LogService::enabled(LogLevel::info))
        LogService::i("Creating command: " + json::dumpSafe(data));

    BuiltCommand command;
    // A missing or non-text operationType leaves command null, which is then logged as not found.
    if (const std::string* family = textIfPresent(data, "operationType")) {
        if (*family == "track") {
            auto row = trackFamily(data, facade);
            // This is the factory's only suspension: the builder is awaited for the preset rows.
            if (auto* request = std::get_if<TrackPresetRequest>(&row)) {
                // The builder's answer stands as it is, also when it has nothing to build.
                std::unique_ptr<CommandBase> built = co_await TrackPresetCommandBuilder::build(
                    facade, std::move(request->trackName), request->trackType, request->format, request->timebase,
                    std::move(request->descriptor), request->isCreateNewTrack);
                // Returned directly, so the not-found log is skipped even when the builder gives
                // null.
                co_return built;
            }
            // Not a request, so the variant holds a command, possibly null.
            command = std::move(std::get<BuiltCommand>(row));
        } else {
            command = otherFamily(*family, data, facade);
        }
    }

    if (!command)
        LogService::e("❌ Command not found for operation: " + shownValue(json::find(data, "operationType")));
    co_return command;
}

} // namespace tandrel
