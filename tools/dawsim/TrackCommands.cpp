/*
 * Serves the PTSL track commands of the simulated host. Each handler reads the request body,
 * checks it, reads or changes state.tracks and returns a completed answer. Bad input is raised as
 * SessionError, and every handler is wrapped by guarded before addTrackCommands registers it.
 * Creating and renaming tracks run inside state.tracks.undoable, while the flag setters write the
 * tracks directly.
 */
#include "TrackCommands.h"

#include "EditCommands.h"
#include "RenderCommands.h"
#include "RequestReading.h"
#include "TrackScripts.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;
using namespace request;

namespace {

constexpr std::array<std::string_view, 7> kTrackTypes{"TT_Audio",   "TT_Midi",        "TT_Aux",          "TT_Instrument",
                                                      "TT_Master", "TT_BasicFolder", "TT_RoutingFolder"};
constexpr std::array<std::string_view, 7> kTrackFormats{"TF_None", "TF_Mono", "TF_Stereo", "TF_LCR",
                                                        "TF_Quad", "TF_5_1",  "TF_7_1"};
constexpr std::array<std::string_view, 2> kTimebases{"TTB_Samples", "TTB_Ticks"};
constexpr std::int64_t kMaxTracksPerRequest = 64;

// Returns the key's text only when it equals one of names exactly, so TT_audio is refused.
template <std::size_t N>
std::string oneOf(const Json& body, const char* key, const std::array<std::string_view, N>& names)
{
    auto value = text(body, key);
    if (std::find(names.begin(), names.end(), value) == names.end())
        throw SessionError(invalid, "Unknown " + std::string(key) + ": " + value);
    return value;
}

// Only the inactive, hidden and selected attributes are reported this way; the other attributes
// are plain booleans in trackListItem.
const char* attributeState(bool set)
{
    return set ? "SetExplicitly" : "None";
}

// Every named track must exist before any of them changes.
std::vector<SimTrack*> namedTracks(TrackModel& model, const std::vector<std::string>& names)
{
    // Pointers for all names are gathered before the caller writes, so every lookup finishes
    // before any flag changes. An empty list is refused rather than doing nothing.
    if (names.empty())
        throw SessionError(invalid, "track_names is required");
    std::vector<SimTrack*> tracks;
    for (const auto& name : names)
        tracks.push_back(&model.track(name));
    return tracks;
}

SimAnswer getTrackList(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    // Only the All filter is accepted, so any filter list leaves the full track list.
    if (const Json* filters = member(body, "track_filter_list")) {
        if (!filters->is_array())
            throw SessionError(invalid, "track_filter_list must be a list");
        for (const auto& filter : *filters)
            if (!filter.is_object() || optionalText(filter, "filter").value_or("All") != "All")
                throw SessionError(invalid, "Only the filter All is supported");
    }
    std::int64_t limit = 0;
    std::int64_t offset = 0;
    if (const Json* paging = member(body, "pagination_request")) {
        limit = optionalInteger(*paging, "limit").value_or(0);
        offset = optionalInteger(*paging, "offset").value_or(0);
    }
    if (limit < 0 || offset < 0)
        throw SessionError(invalid, "limit and offset must not be negative");
    const auto& tracks = state.tracks.tracks();
    const auto total = static_cast<std::int64_t>(tracks.size());
    const std::int64_t first = std::min(offset, total);
    // A limit of 0 means the rest of the list. With 10 tracks, offset 8 and limit 5 give first 8
    // and last min(10, 13) = 10, which is two items; offset 15 gives first 10 and an empty page.
    const std::int64_t last = limit == 0 ? total : std::min(total, first + limit);
    // A track contains clips when any clip names its id; a clip with no track adds only an empty
    // id.
    std::unordered_set<std::string> withClips;
    for (const auto& clip : state.tracks.clips())
        withClips.insert(clip.trackId);
    Json list = Json::array();
    for (std::int64_t i = first; i < last; ++i) {
        const auto& track = tracks[static_cast<std::size_t>(i)];
        // The index passed is the position in the whole list, not in the page.
        list.push_back(trackListItem(track, state.tracks, static_cast<std::size_t>(i), withClips.contains(track.id)));
    }
    // The response echoes the requested limit and offset, not the size of the page.
    return completed({{"track_list", std::move(list)},
                      {"pagination_response", {{"total", total}, {"limit", limit}, {"offset", offset}}}});
}

SimAnswer createNewTracks(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const auto count = optionalInteger(body, "number_of_tracks").value_or(1);
    // number_of_tracks defaults to 1 and must lie within 1 to 64.
    if (count < 1 || count > kMaxTracksPerRequest)
        throw SessionError(invalid, "number_of_tracks must be between 1 and " + std::to_string(kMaxTracksPerRequest));
    SimTrack prototype;
    prototype.name = text(body, "track_name");
    prototype.type = oneOf(body, "track_type", kTrackTypes);
    prototype.format = oneOf(body, "track_format", kTrackFormats);
    prototype.timebase = oneOf(body, "track_timebase", kTimebases);
    if (const auto point = optionalText(body, "insertion_point_position"); point && *point != "TIPoint_Last")
        throw SessionError(invalid, "Only TIPoint_Last is supported");
    // A stereo track gets two pan positions, left and right, instead of the prototype's one.
    if (prototype.format == "TF_Stereo")
        prototype.pan = {0, 0};
    // Checked before any track is added, so a request over the limit adds none of its tracks.
    if (state.tracks.tracks().size() + static_cast<std::size_t>(count) > TrackModel::maxTracks)
        throw SessionError("PT_LimitReached", "The session would have more than "
                                                  + std::to_string(TrackModel::maxTracks) + " tracks");

    Json names = Json::array();
    Json ids = Json::array();
    // All tracks are added inside one undoable call. The answer lists the names and ids of the
    // tracks that addTrack returned, not the prototype's name.
    state.tracks.undoable([&] {
        for (std::int64_t i = 0; i < count; ++i) {
            const SimTrack& created = state.tracks.addTrack(prototype);
            names.push_back(created.name);
            ids.push_back(created.id);
        }
    });
    return completed({{"created_track_names", std::move(names)}, {"created_track_ids", std::move(ids)}});
}

SimAnswer selectTracksByName(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    state.tracks.selectTracks(textList(body, "track_names"), optionalText(body, "selection_mode").value_or("SM_Replace"));
    return completed();
}

SimAnswer renameTargetTrack(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const auto newName = text(body, "new_name");
    std::string current;
    // A track_id takes precedence over current_name. It is turned into the track's current name
    // because renameTrack works by name.
    if (const auto id = optionalText(body, "track_id")) {
        const SimTrack* track = state.tracks.findTrackById(*id);
        if (!track)
            throw SessionError(invalid, "Track not found: " + *id);
        current = track->name;
    } else {
        current = text(body, "current_name");
    }
    state.tracks.undoable([&] { state.tracks.renameTrack(current, newName); });
    return completed();
}

// The commands that switch one flag of the named tracks.
CommandHandler flagSetter(bool SimTrack::*flag)
{
    // One handler serves every on/off track command: the member pointer picks the flag, and
    // enabled is required.
    return guarded([flag](const CommandRequest& request, HostState& state) {
        const Json body = bodyObject(request);
        const bool enabled = boolean(body, "enabled");
        for (SimTrack* track : namedTracks(state.tracks, textList(body, "track_names")))
            track->*flag = enabled;
        return completed();
    });
}

} // namespace

Json trackListItem(const SimTrack& track, const TrackModel& model, std::size_t index, bool containsClips)
{
    // The index is reported one-based, and contains_automation is always false.
    Json item = {
        {"name", track.name},
        {"type", track.type},
        {"id", track.id},
        {"index", index + 1},
        {"color", track.color},
        {"format", track.format},
        {"timebase", track.timebase},
        {"track_attributes",
         {
             {"is_inactive", attributeState(track.inactive)},
             {"is_hidden", attributeState(track.hidden)},
             {"is_selected", attributeState(track.selected)},
             {"contains_clips", containsClips},
             {"contains_automation", false},
             {"is_soloed", track.soloed},
             {"is_record_enabled", track.recordEnabled},
             {"is_input_monitoring_on", track.inputMonitor},
             {"is_muted", track.muted},
             {"is_frozen", track.frozen},
             {"is_open", track.open},
             {"is_soloed_safe", track.soloSafe},
             {"is_record_enabled_safe", track.recordSafe},
         }},
    };
    if (!track.parentFolderId.empty()) {
        // The folder fields appear only for a track inside a folder; a top-level track has an
        // empty parentFolderId.
        item["parent_folder_name"] = model.folderName(track);
        item["parent_folder_id"] = track.parentFolderId;
    }
    return item;
}

void addTrackCommands(CommandHandlerTable& commands, ScriptHandlerTable& scripts)
{
    commands.add(CommandId::GetTrackList, guarded(getTrackList));
    commands.add(CommandId::CreateNewTracks, guarded(createNewTracks));
    commands.add(CommandId::SelectTracksByName, guarded(selectTracksByName));
    commands.add(CommandId::RenameTargetTrack, guarded(renameTargetTrack));
    commands.add(CommandId::SetTrackMuteState, flagSetter(&SimTrack::muted));
    commands.add(CommandId::SetTrackSoloState, flagSetter(&SimTrack::soloed));
    commands.add(CommandId::SetTrackRecordSafeEnableState, flagSetter(&SimTrack::recordSafe));
    commands.add(CommandId::SetTrackInputMonitorState, flagSetter(&SimTrack::inputMonitor));
    commands.add(CommandId::SetTrackHiddenState, flagSetter(&SimTrack::hidden));
    commands.add(CommandId::SetTrackInactiveState, flagSetter(&SimTrack::inactive));
    commands.add(CommandId::SetTrackFrozenState, flagSetter(&SimTrack::frozen));
    commands.add(CommandId::SetTrackOpenState, flagSetter(&SimTrack::open));
    // Edit and render commands share this table, and the track scripts go into the script table.
    addEditCommands(commands);
    addRenderCommands(commands);
    addTrackScripts(scripts);
}

} // namespace tandrel::dawsim
