/*
 * Carries out Pro Tools track operations through two channels: PTSL SDK commands whose bodies come
 * from the request-builder helpers, and AppleScript scripts given positional string arguments. The
 * five boolean track states (active, frozen, input monitor, open, shown) share setTrackState,
 * which runs one command, reports progress around it, and turns any exception into a failure.
 * deleteTracks does not trust its script's success alone: it rereads the track list with getTracks
 * and fails if the name is still listed. Stereo pan is set in two ordered script runs, one per
 * side, that split the caller's progress between them.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ProToolsHelperUtils.h"
#include "ProToolsTrackUtils.h"
#include "ProgressSteps.h"
#include "ScriptArguments.h"
#include "ScriptOutput.h"
#include "TrackRequestBuilders.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "daw/integration/PresetTargetTrack.h"
#include "daw/values/TextMatching.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tandrel {

namespace {

using Runner = ProToolsCommandRunner;

// The five track-state commands share one shape; these are what sets them apart.
struct TrackStateRequest {
    // The SDK command sent for this state.
    ptsl::CommandId commandId;
    // The operation name handed to the runner along with the command.
    const char* operationName;
    // Failure text used when a failed command carries no error text of its own.
    const char* defaultFailure;
    // Prepended to an exception's text when building or running the command throws.
    const char* errorPrefix;
};

QCoro::Task<CommandResult<void>> setTrackState(TrackStateRequest request, std::vector<std::string> trackNames,
                                               bool enabled, ProgressCallback onProgress)
{
    try {
        // Progress goes 0, then 0.3 once the body is built, then 1 only after success; a failed
        // command stops short of 1.
        reportProgress(onProgress, 0);
        const auto body = trackStateParams(trackNames, enabled);
        reportProgress(onProgress, 0.3);
        // onProgress is copied rather than moved because the final report below still needs it.
        const auto result =
            co_await Runner::runSDKCommand(request.commandId, body, onProgress, request.operationName);
        if (!result.isSuccess())
            co_return CommandResult<void>::failure(result.error().value_or(request.defaultFailure));
        reportProgress(onProgress, 1);
        co_return CommandResult<void>::success();
    } catch (const std::exception& error) {
        // Any std::exception becomes a failure such as "Error setting tracks frozen state: "
        // followed by its text, instead of escaping the task.
        co_return CommandResult<void>::failure(request.errorPrefix + errorText(error));
    }
}

// Strips leading and trailing ASCII whitespace; an empty or all-whitespace text gives an empty
// string, and "  3\n" gives "3".
std::string trimmed(const std::string& text)
{
    constexpr const char* kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return {};
    // The length ends one past the last non-space character, so that character is kept.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Pan positions are whole numbers; a fraction is rounded to the nearest one. Nothing when the
// value does not fit an integer.
std::optional<std::int64_t> panPosition(double value)
{
    // The bound keeps the rounded value well under the int64 maximum (about 9.22e18), so llround
    // cannot overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(value));
}

} // namespace

QCoro::Task<CommandResult<std::vector<Track>>> ProToolsFacade::getTracks(ProgressCallback onProgress)
{
    using Result = CommandResult<std::vector<Track>>;
    // A failed request, or a success without payload, is passed on through withoutValue rather
    // than read as an empty track list.
    const auto response = co_await Runner::runSDKCommand(ptsl::CommandId::GetTrackList,
                                                         ptsl::toIndentedJson(getTracksParams()),
                                                         std::move(onProgress), "GetTracks");
    // A failed request is not an empty session: callers must not take it for one.
    if (!response.isSuccess() || !response.result())
        co_return response.withoutValue<std::vector<Track>>();
    try {
        const Json& value = *response.result();
        // A non-object response throws into the catch below and becomes a parse failure.
        if (!value.is_object())
            json::throwNotObject("GetTrackList response", value);
        std::vector<Track> tracks;
        // A missing or null "track_list" gives an empty list; any other value that is not an array
        // throws a type mismatch.
        if (const Json* list = json::find(value, "track_list"); list && !list->is_null()) {
            if (!list->is_array())
                json::throwTypeMismatch("track_list", "a list", *list);
            tracks.reserve(list->size());
            for (const Json& item : *list)
                tracks.push_back(trackFromPtsl(item));
        }
        LogService::i("ProTools: Retrieved " + std::to_string(tracks.size()) + " tracks");
        co_return Result::success(std::move(tracks));
    } catch (const std::exception& error) {
        const auto text = errorText(error);
        LogService::e("ProTools: Failed to parse track list → " + text);
        co_return Result::failure("Failed to parse track list → " + text);
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createTrack(std::string trackName, TrackType trackType,
                                                             TrackFormat format, Timebase timebase,
                                                             ProgressCallback onProgress)
{
    LogService::i("ProTools: Creating track...");
    const auto body = ptsl::toIndentedJson(createTrackParams(trackName, trackType, format, timebase));
    co_return co_await runSdkAction(ptsl::CommandId::CreateNewTracks, body, std::move(onProgress), "CreateNewTracks");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::deleteTracks(std::string trackName, ProgressCallback onProgress)
{
    // Built outside the co_await: g++ 12 cannot compile a braced list inside one.
    std::vector<std::string> arguments(1, trackName);
    // A script failure is returned at once, without checking the session.
    auto deleted = co_await runScriptAction(std::move(arguments), std::move(onProgress), "RemoveSelectedTrack.applescript");
    if (!deleted.isSuccess())
        co_return deleted;
    // Callers forget a track once it is reported deleted, so the script's word is checked
    // against the session: a confirmation that came too late leaves the track in place.
    const auto listed = co_await getTracks([](double) {});
    if (!listed.isSuccess() || !listed.result())
        co_return CommandResult<void>::failure("Could not confirm that track " + trackName
                                               + " was deleted: " + listed.error().value_or("no track list"));
    const auto& remaining = *listed.result();
    // Names are compared for exact equality, so only a track with the very same name counts as
    // still present.
    if (std::any_of(remaining.begin(), remaining.end(), [&trackName](const Track& t) { return t.name == trackName; }))
        co_return CommandResult<void>::failure("Track still present after delete: " + trackName);
    // Once confirmed, the script's own result is returned.
    co_return deleted;
}

QCoro::Task<CommandResult<void>> ProToolsFacade::renameTrack(std::string currentName, std::string newName,
                                                             ProgressCallback onProgress)
{
    const auto body = ptsl::toIndentedJson(setTrackNameParams(currentName, newName));
    co_return co_await runSdkAction(ptsl::CommandId::RenameTargetTrack, body, std::move(onProgress),
                                    "RenameTargetTrack");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectTracksByName(Names trackNames, bool select,
                                                                    ProgressCallback onProgress)
{
    // Forwards to the helper's task directly, without co_await, with the names moved into it.
    return ProToolsHelperUtils::selectTracksByName(std::move(trackNames), select, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::soloTracks(Names trackNames, bool solo, ProgressCallback onProgress)
{
    // Solo, mute and record-safe are single SDK actions whose bodies are serialized as indented
    // JSON before sending.
    const auto body = ptsl::toIndentedJson(setTracksSoloStateParams(trackNames, solo));
    co_return co_await runSdkAction(ptsl::CommandId::SetTrackSoloState, body, std::move(onProgress),
                                    "SetTrackSoloState");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::muteTracks(Names trackNames, bool mute, ProgressCallback onProgress)
{
    const auto body = ptsl::toIndentedJson(setTracksMuteStateParams(trackNames, mute));
    co_return co_await runSdkAction(ptsl::CommandId::SetTrackMuteState, body, std::move(onProgress),
                                    "SetTrackMuteState");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::recordEnableTracks(std::string trackName, TrackType trackType,
                                                                    bool recordEnable, ProgressCallback onProgress)
{
    // Script arguments in order: track name, track type word, then the enable flag as a script
    // word.
    return runScriptAction({std::move(trackName), scriptTrackType(trackType), scriptBool(recordEnable)},
                           std::move(onProgress), "SetTrackRecordingProTools.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::recordSafeEnableTracks(Names trackNames, bool recordSafe,
                                                                        ProgressCallback onProgress)
{
    const auto body = ptsl::toIndentedJson(setTracksRecordSafeEnableStateParams(trackNames, recordSafe));
    co_return co_await runSdkAction(ptsl::CommandId::SetTrackRecordSafeEnableState, body, std::move(onProgress),
                                    "SetTrackRecordSafeEnableState");
}

// Pro Tools sets the inactive state, so "active" goes out inverted.
QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksActive(Names trackNames, bool active,
                                                                 ProgressCallback onProgress)
{
    // The inverted flag (!active) is what reaches the inactive-state command.
    return setTrackState({ptsl::CommandId::SetTrackInactiveState, "SetTracksActive",
                          "Failed to set tracks active state", "Error setting tracks active state: "},
                         std::move(trackNames), !active, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksFrozen(Names trackNames, bool frozen,
                                                                 ProgressCallback onProgress)
{
    return setTrackState({ptsl::CommandId::SetTrackFrozenState, "SetTracksFrozen",
                          "Failed to set tracks frozen state", "Error setting tracks frozen state: "},
                         std::move(trackNames), frozen, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksInputMonitor(Names trackNames, bool enabled,
                                                                       ProgressCallback onProgress)
{
    return setTrackState({ptsl::CommandId::SetTrackInputMonitorState, "SetTracksInputMonitor",
                          "Failed to set tracks input monitor state", "Error setting tracks input monitor state: "},
                         std::move(trackNames), enabled, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksOpen(Names trackNames, bool open,
                                                               ProgressCallback onProgress)
{
    return setTrackState({ptsl::CommandId::SetTrackOpenState, "SetTracksOpen", "Failed to set tracks open state",
                          "Error setting tracks open state: "},
                         std::move(trackNames), open, std::move(onProgress));
}

// Pro Tools sets the hidden state, so "shown" goes out inverted.
QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksShown(Names trackNames, bool shown,
                                                                ProgressCallback onProgress)
{
    return setTrackState({ptsl::CommandId::SetTrackHiddenState, "SetTracksShown", "Failed to set tracks shown state",
                          "Error setting tracks shown state: "},
                         std::move(trackNames), !shown, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTrackVolume(std::string trackName, TrackType trackType,
                                                                double volume, bool absolute,
                                                                ProgressCallback onProgress)
{
    // A NaN or an infinity would reach Pro Tools as a word the script cannot use.
    if (!std::isfinite(volume))
        co_return CommandResult<void>::failure("Volume must be a finite number");
    // The absolute flag only picks which script runs; both scripts get the same three arguments.
    std::string script = absolute ? "SetAbsoluteVolume.applescript" : "SetRelativeVolume.applescript";
    std::vector<std::string> arguments{std::move(trackName), scriptTrackType(trackType), scriptRealNumber(volume)};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), std::move(script));
}

// Pan is always set absolutely: the flag is not used.
QCoro::Task<CommandResult<void>> ProToolsFacade::setTrackPan(std::string trackName, TrackType trackType,
                                                             std::vector<double> pan, bool absolute,
                                                             ProgressCallback onProgress)
{
    (void)absolute;
    // Only one or two values are accepted, e.g. three values fail with "Invalid pan array length:
    // 3. Expected 1 (mono) or 2 (stereo) values.".
    if (pan.size() != 1 && pan.size() != 2)
        co_return CommandResult<void>::failure("Invalid pan array length: " + std::to_string(pan.size())
                                               + ". Expected 1 (mono) or 2 (stereo) values.");
    std::vector<std::string> positions;
    for (double value : pan) {
        if (!std::isfinite(value))
            co_return CommandResult<void>::failure("Pan values must be finite numbers");
        const auto position = panPosition(value);
        if (!position)
            co_return CommandResult<void>::failure("Pan value out of range");
        // Each value goes out rounded, so 0.4 becomes "0". Any bad value fails before either
        // script runs.
        positions.push_back(std::to_string(*position));
    }
    const auto typeWord = scriptTrackType(trackType);
    if (positions.size() == 1) {
        // Mono sends three arguments and no side word.
        std::vector<std::string> mono{trackName, typeWord, positions[0]};
        co_return co_await runScriptAction(std::move(mono), std::move(onProgress), "SetAbsolutePan.applescript");
    }
    // Stereo: left, then right, never together; the right side waits for the left to succeed.
    std::vector<std::string> leftSide{trackName, typeWord, positions[0], "left"};
    // Each side gets its own scaled view of the caller's progress, so the two runs share one
    // progress range.
    auto left = co_await runScriptAction(std::move(leftSide), scaledProgress(onProgress, 0, 0.5),
                                         "SetAbsolutePan.applescript");
    // If the left side fails, the right side is never attempted; if the right fails, the left is
    // already set.
    if (!left.isSuccess())
        co_return left;
    std::vector<std::string> rightSide{trackName, typeWord, positions[1], "right"};
    co_return co_await runScriptAction(std::move(rightSide), scaledProgress(onProgress, 0.5, 0.5),
                                       "SetAbsolutePan.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setInputForTrack(std::string trackName, std::string inputName,
                                                                  ProgressCallback onProgress)
{
    // The input name is followed by two empty arguments, so the script always gets four.
    return runScriptAction({std::move(trackName), std::move(inputName), "", ""}, std::move(onProgress),
                           "SetInputForTrackProTools.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setOutputForTrack(std::string trackName, std::string outputName,
                                                                   ProgressCallback onProgress)
{
    return runScriptAction({std::move(trackName), std::move(outputName)}, std::move(onProgress),
                           "SetOutputForTrackProTools.applescript");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getTrackInput(std::string trackName,
                                                                      ProgressCallback onProgress)
{
    std::vector<std::string> arguments{std::move(trackName)};
    auto result =
        co_await Runner::runAppleScriptCommand(std::move(arguments), std::move(onProgress), "GetTrackInput.applescript");
    if (!result.isSuccess())
        co_return CommandResult<std::string>::failure(result.error().value_or("Failed to get track input"));
    // A successful run with no output yields an empty string, not a failure.
    co_return CommandResult<std::string>::success(result.result().value_or(std::string()));
}

// The preset goes into the track of that name with the highest " (n)" suffix: the newest one.
QCoro::Task<CommandResult<void>> ProToolsFacade::loadTrackPreset(std::string trackName, TrackType trackType,
                                                                 std::string presetFile, std::vector<Track> tracks,
                                                                 ProgressCallback onProgress)
{
    // The newest "Name (n)" track: the one the preset command then arms.
    const std::string target = presetTargetTrack(trackName, tracks);
    LogService::i("ProTools: Loading preset → " + presetFile + " into actual track → " + target + "}");
    std::vector<std::string> arguments{presetFile, target, scriptTrackType(trackType)};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), "LoadTrackPreset.applescript");
}

QCoro::Task<CommandResult<Insert>> ProToolsFacade::findFirstFreeInsertSlot(std::string trackName,
                                                                           TrackType trackType,
                                                                           std::optional<std::string> insertGroup,
                                                                           ProgressCallback onProgress)
{
    // The insert group is added as a third argument only when one is given; otherwise the script
    // gets two.
    std::vector<std::string> arguments{std::move(trackName), std::string(enumName(trackType))};
    if (insertGroup)
        arguments.push_back(*insertGroup);
    const auto result = co_await Runner::runAppleScriptCommand(std::move(arguments), std::move(onProgress),
                                                               "FindFirstFreeInsertSlot.applescript");
    if (!result.isSuccess())
        co_return CommandResult<Insert>::failure(result.error().value_or("Failed to find free insert slot"));
    const std::string output = result.result().value_or(std::string());
    // Output that parseInsertSlot cannot read becomes a failure quoting the trimmed output.
    const auto insert = parseInsertSlot(output);
    if (!insert)
        co_return CommandResult<Insert>::failure("Invalid insert slot returned: " + trimmed(output));
    co_return CommandResult<Insert>::success(*insert);
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createPlaylist(std::string trackName, std::string playlistName,
                                                                ProgressCallback onProgress)
{
    // Script arguments in order: the track name, then the new playlist name.
    return runScriptAction({std::move(trackName), std::move(playlistName)}, std::move(onProgress),
                           "CreatePlaylist.applescript");
}

} // namespace tandrel
