/*
 * Registers the edit-window handlers in the command table. Each handler reads its JSON body
 * through the request helpers and changes the track model's edit settings, clipboard or undo
 * history. It then replies with completed(); bad input is thrown as SessionError, and every
 * handler is wrapped by guarded. Mode and tool names are checked against fixed lists, which
 * GetEditMode and GetEditTool also report as the possible settings. Cut, Paste and Clear run
 * inside the track model's undoable so Undo can take them back; Copy, Undo and Redo are registered
 * without it.
 */
#include "EditCommands.h"

#include "RequestReading.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;
using namespace request;

namespace {

// This order is the order GetEditMode reports as possible_settings. It includes EMO_Unknown, which
// SetEditMode refuses.
constexpr std::array<std::string_view, 12> kEditModes{
    "EMO_Unknown",
    "EMO_Shuffle",
    "EMO_Slip",
    "EMO_Spot",
    "EMO_GridAbsolute",
    "EMO_GridRelative",
    "EMO_ShuffleSnapToGridAbsolute",
    "EMO_SlipSnapToGridAbsolute",
    "EMO_SpotSnapToGridAbsolute",
    "EMO_ShuffleSnapToGridRelative",
    "EMO_SlipSnapToGridRelative",
    "EMO_SpotSnapToGridRelative",
};

// A name outside this list is refused by SetEditTool; the list is also reported whole by
// GetEditTool.
constexpr std::array<std::string_view, 19> kEditTools{
    "ET_ZoomNormal",   "ET_ZoomSingle",   "ET_TrimStandard",      "ET_TrimTce",        "ET_TrimScrub",
    "ET_TrimLoop",     "ET_Selector",     "ET_GrabberTime",       "ET_GrabberSeparation", "ET_GrabberObject",
    "ET_SmartTool",    "ET_Scrubber",     "ET_PencilFreeHand",    "ET_PencilLine",     "ET_PencilTriangle",
    "ET_PencilSquare", "ET_PencilRandom", "ET_PencilParabolic",   "ET_PencilSCurve",
};

// Templated on the array size so both name lists share one conversion; each string_view is copied
// into a std::string for the Json array.
template <std::size_t N>
Json names(const std::array<std::string_view, N>& list)
{
    Json out = Json::array();
    for (const auto name : list)
        out.push_back(std::string(name));
    return out;
}

// "EMO_Unknown" names no mode the edit window can be in.
SimAnswer setEditMode(const CommandRequest& request, HostState& state)
{
    const auto mode = text(bodyObject(request), "edit_mode");
    // The explicit EMO_Unknown test is needed because that name is in kEditModes, so the find
    // alone would accept it.
    if (mode == "EMO_Unknown" || std::find(kEditModes.begin(), kEditModes.end(), mode) == kEditModes.end())
        throw SessionError(invalid, "Unknown edit_mode: " + mode);
    state.tracks.editSettings().mode = mode;
    return completed();
}

SimAnswer setEditTool(const CommandRequest& request, HostState& state)
{
    const auto tool = text(bodyObject(request), "edit_tool");
    if (std::find(kEditTools.begin(), kEditTools.end(), tool) == kEditTools.end())
        throw SessionError(invalid, "Unknown edit_tool: " + tool);
    state.tracks.editSettings().tool = tool;
    return completed();
}

SimAnswer getEditModeOptions(const CommandRequest&, HostState& state)
{
    const auto& settings = state.tracks.editSettings();
    Json options = Json::object();
    // Reports one boolean per option, keyed by its name, pairing optionNames[i] with options[i].
    for (std::size_t i = 0; i < EditSettings::optionNames.size(); ++i)
        options[std::string(EditSettings::optionNames[i])] = settings.options[i];
    return completed({{"edit_mode_options", std::move(options)}});
}

// Options left out keep their value; an unknown key is refused.
SimAnswer setEditModeOptions(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const Json& options = object(body, "edit_mode_options");
    // Changes go into a copy, which is written back only after every key passes. So
    // {"layered_editing": true, "foo": false} changes nothing and throws on "foo".
    auto updated = state.tracks.editSettings().options;
    for (const auto& [key, value] : options.items()) {
        const auto it = std::find(EditSettings::optionNames.begin(), EditSettings::optionNames.end(), key);
        if (it == EditSettings::optionNames.end())
            throw SessionError(invalid, "Unknown edit mode option: " + key);
        if (!value.is_boolean())
            throw SessionError(invalid, key + " must be a boolean");
        // The position of the name in optionNames is the index of its switch in options.
        updated[static_cast<std::size_t>(it - EditSettings::optionNames.begin())] = value.get<bool>();
    }
    state.tracks.editSettings().options = updated;
    return completed();
}

// An edit that Undo can take back.
template <class Edit>
CommandHandler undoableEdit(Edit edit)
{
    return guarded([edit](const CommandRequest&, HostState& state) {
        // The edit runs inside undoable, so its whole change is what a later Undo takes back.
        state.tracks.undoable([&] { edit(state.tracks); });
        return completed();
    });
}

SimAnswer getClipList(const CommandRequest& request, HostState& state)
{
    // A missing body, a body that is not an object, or no pagination_request all leave limit and
    // offset at 0, which lists every clip.
    std::int64_t limit = 0;
    std::int64_t offset = 0;
    if (const auto body = request.json(); body && body->is_object()) {
        if (const Json* paging = member(*body, "pagination_request")) {
            limit = optionalInteger(*paging, "limit").value_or(0);
            offset = optionalInteger(*paging, "offset").value_or(0);
        }
    }
    if (limit < 0 || offset < 0)
        throw SessionError(invalid, "limit and offset must not be negative");
    const auto& clips = state.tracks.clips();
    const auto total = static_cast<std::int64_t>(clips.size());
    // Example with 10 clips: offset 8 and limit 5 give first 8 and last min(10, 13) = 10, so two
    // clips. Offset 20 gives first 10 and an empty list. Limit 0 means no cap.
    const std::int64_t first = std::min(offset, total);
    const std::int64_t last = limit == 0 ? total : std::min(total, first + limit);
    Json list = Json::array();
    for (std::int64_t i = first; i < last; ++i)
        list.push_back(clipListItem(clips[static_cast<std::size_t>(i)]));
    // pagination_response echoes the requested limit and offset, not the clamped range, with total
    // as the full clip count.
    return completed({{"clip_list", std::move(list)},
                      {"pagination_response", {{"total", total}, {"limit", limit}, {"offset", offset}}}});
}

// Positions are given as sample counts.
Json samplePoint(std::int64_t position)
{
    return {{"time_type", "TLType_Samples"}, {"position", position}};
}

// Timestamp locations are strings and are passed through unchanged, unlike the numeric sample
// points.
Json stamp(const std::string& location)
{
    return {{"time_type", "TLType_Samples"}, {"location", location}};
}

} // namespace

Json clipListItem(const SimClip& clip)
{
    // Start, end, sync and source points go out as sample positions; both timestamps go out as
    // location strings.
    return {
        {"clip_id", clip.id},
        {"clip_full_name", clip.fullName},
        {"clip_root_name", clip.rootName},
        {"start_point", samplePoint(clip.start)},
        {"end_point", samplePoint(clip.end)},
        {"sync_point", samplePoint(clip.sync)},
        {"original_timestamp_point", stamp(clip.originalTimestamp)},
        {"user_timestamp_point", stamp(clip.userTimestamp)},
        {"clip_type", clip.clipType},
        {"file_id", clip.fileId},
        {"src_start_point", samplePoint(clip.sourceStart)},
        {"src_end_point", samplePoint(clip.sourceEnd)},
        {"transpose_semitones", clip.transposeSemitones},
        {"transpose_cents", clip.transposeCents},
    };
}

void addEditCommands(CommandHandlerTable& commands)
{
    // The current mode is reported beside the full list of names, EMO_Unknown included.
    commands.add(CommandId::GetEditMode, guarded([](const CommandRequest&, HostState& state) {
                     return completed({{"current_setting", state.tracks.editSettings().mode},
                                       {"possible_settings", names(kEditModes)}});
                 }));
    commands.add(CommandId::SetEditMode, guarded(setEditMode));
    commands.add(CommandId::GetEditTool, guarded([](const CommandRequest&, HostState& state) {
                     return completed({{"current_setting", state.tracks.editSettings().tool},
                                       {"possible_settings", names(kEditTools)}});
                 }));
    commands.add(CommandId::SetEditTool, guarded(setEditTool));
    commands.add(CommandId::GetEditModeOptions, guarded(getEditModeOptions));
    commands.add(CommandId::SetEditModeOptions, guarded(setEditModeOptions));
    // Only these three edits record an undo step; Copy changes no clips and is registered without
    // undoableEdit.
    commands.add(CommandId::Cut, undoableEdit([](TrackModel& model) { model.cut(); }));
    commands.add(CommandId::Paste, undoableEdit([](TrackModel& model) { model.paste(); }));
    commands.add(CommandId::Clear, undoableEdit([](TrackModel& model) { model.clear(); }));
    commands.add(CommandId::Copy, guarded([](const CommandRequest&, HostState& state) {
                     state.tracks.copy();
                     return completed();
                 }));
    // Undo and Redo move through the history that undoable recorded, and are not recorded
    // themselves.
    commands.add(CommandId::Undo, guarded([](const CommandRequest&, HostState& state) {
                     state.tracks.undo();
                     return completed();
                 }));
    commands.add(CommandId::Redo, guarded([](const CommandRequest&, HostState& state) {
                     state.tracks.redo();
                     return completed();
                 }));
    // GetClipList is registered under its CId_-prefixed id name.
    commands.add(CommandId::CId_GetClipList, guarded(getClipList));
}

} // namespace tandrel::dawsim
