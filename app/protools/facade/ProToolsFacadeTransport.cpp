/*
 * Drives the Pro Tools transport, reads its state and modes, and sets tempo and count-off.
 * Transport changes go through PTSL SDK commands, while tempo and count-off go through AppleScript
 * files. Start and stop both send the one TogglePlayState command, so the outcome depends on the
 * transport's state when it arrives, and startRecording takes that state from its caller. Readers
 * turn PTSL setting texts into domain enums, logging texts they do not know and falling back
 * instead of failing.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ProgressSteps.h"
#include "PtslRecordModeConverter.h"
#include "ScriptArguments.h"
#include "ScriptOutput.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "protools/ptsl/PtslJsonWriter.h"
#include "protools/ptsl/SetPlaybackModeRequestBody.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace tandrel {

using ptsl::CommandId;

namespace {

// Linear scan of a fixed table, exact and case-sensitive: "TS_TransportPlaying" gives playing,
// while a lowercase spelling or any unlisted text gives nullopt, leaving the fallback to
// getTransportState.
std::optional<TransportState> transportStateFromPtsl(std::string_view text)
{
    using S = TransportState;
    static constexpr std::array<std::pair<std::string_view, S>, 15> states{{
        {"TS_TransportPlaying", S::playing},
        {"TS_TransportStopped", S::stopped},
        {"TS_TransportRecording", S::recording},
        {"TS_TransportPlayingHalfSpeed", S::playingHalfSpeed},
        {"TS_TransportRecordingHalfSpeed", S::recordingHalfSpeed},
        {"TS_TransportFastForward", S::fastForward},
        {"TS_TransportRewind", S::rewind},
        {"TS_TransportScrub", S::scrub},
        {"TS_TransportShuttle", S::shuttle},
        {"TS_TransportPrimed", S::primed},
        {"TS_TransportIsCueing", S::isCueing},
        {"TS_TransportIsCued", S::isCued},
        {"TS_TransportIsCuedForPreview", S::isCuedForPreview},
        {"TS_TransportIsStopping", S::isStopping},
        {"TS_TransportIsPreviewing", S::isPreviewing},
    }};
    for (const auto& [name, state] : states)
        if (name == text)
            return state;
    return std::nullopt;
}

// Exact matches only; any other text, an empty one included, reads as unknown, so one unfamiliar
// mode does not fail the whole list.
PlaybackMode playbackModeFromPtsl(std::string_view text)
{
    if (text == "PM_Normal")
        return PlaybackMode::normal;
    if (text == "PM_Loop")
        return PlaybackMode::loop;
    if (text == "PM_DynamicTransport")
        return PlaybackMode::dynamicTransport;
    return PlaybackMode::unknown;
}

// Shared by every start and stop call: the body is empty and the operation name is the only thing
// that differs between callers.
QCoro::Task<CommandResult<void>> togglePlayState(std::string operationName, ProgressCallback onProgress)
{
    co_return co_await runSdkAction(CommandId::TogglePlayState, "", std::move(onProgress), std::move(operationName));
}

} // namespace

QCoro::Task<CommandResult<void>> ProToolsFacade::startPlayback(ProgressCallback onProgress)
{
    LogService::i("ProTools: Starting playback");
    // A toggle, not a play command: if the transport is already running when it arrives, it stops
    // instead.
    co_return co_await togglePlayState("StartPlayback", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::stopPlayback(ProgressCallback onProgress)
{
    LogService::i("ProTools: Stopping playback");
    // Sends the very same command as startPlayback; whether it stops depends on the transport
    // running at that moment.
    co_return co_await togglePlayState("StopPlayback", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::stopRecording(ProgressCallback onProgress)
{
    LogService::i("ProTools: Stopping recording");
    co_return co_await togglePlayState("StopRecording", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::startRecording(TransportState transportState,
                                                                ProgressCallback onProgress)
{
    LogService::i("ProTools: Starting recording");
    // onProgress is copied rather than moved here because the play toggle below needs it again.
    const auto armed = co_await ProToolsCommandRunner::runSDKCommand(CommandId::ToggleRecordEnable, "", onProgress,
                                                                     "StartRecording");
    // The runner's error text is dropped; callers see only this fixed message.
    if (!armed.isSuccess())
        co_return CommandResult<void>::failure("Failed to start recording");
    // Only the two playing states skip the toggle; stopped, recording, fastForward and every other
    // state go on to toggle play after arming.
    if (transportState == TransportState::playing || transportState == TransportState::playingHalfSpeed) {
        // Arming record while playing punches in; toggling play now would stop the transport.
        LogService::d("ProTools: Already in playback, only enabling record");
        co_return CommandResult<void>::success();
    }
    LogService::d("ProTools: Toggling play state to start recording");
    co_return co_await togglePlayState("StartRecording", std::move(onProgress));
}

QCoro::Task<CommandResult<TransportState>> ProToolsFacade::getTransportState(ProgressCallback onProgress)
{
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetTransportState, "",
                                                                      std::move(onProgress), "GetTransportState");
    // Carries userError, or nothing: an absent one leaves "Failed to get transport state: " with
    // an empty tail.
    if (!result.isSuccess())
        co_return CommandResult<TransportState>::failure("Failed to get transport state: "
                                                         + result.userError().value_or(""));
    // Unlike the mode readers below, nothing here catches an exception raised while reading
    // current_setting.
    const auto text = json::require<std::string>(*result.result(), "current_setting");
    if (const auto state = transportStateFromPtsl(text))
        co_return CommandResult<TransportState>::success(*state);
    // An unrecognized text still succeeds: "TS_Other" is logged and returned as stopped, so
    // callers cannot tell it from a real stop.
    LogService::e("Unknown PTSL transport state: " + text + ", defaulting to stopped");
    co_return CommandResult<TransportState>::success(TransportState::stopped);
}

QCoro::Task<CommandResult<std::vector<PlaybackMode>>> ProToolsFacade::getPlaybackMode(ProgressCallback onProgress)
{
    using Result = CommandResult<std::vector<PlaybackMode>>;
    try {
        // Progress goes 0, then 0.7 once the command has answered, then 1.0 after parsing; the
        // runner receives the same unscaled callback for its own steps.
        reportProgress(onProgress, 0.0);
        const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetPlaybackMode, "{}", onProgress,
                                                                          "GetPlaybackMode");
        if (!result.isSuccess())
            co_return Result::failure(result.error().value_or("Failed to get playback mode"));
        reportProgress(onProgress, 0.7);
        std::vector<PlaybackMode> modes;
        // One entry per listed name, in order: ["PM_Loop", "PM_Other"] gives {loop, unknown}; an
        // empty list succeeds with no modes.
        for (const auto& name : json::require<std::vector<std::string>>(*result.result(), "current_settings"))
            modes.push_back(playbackModeFromPtsl(name));
        reportProgress(onProgress, 1.0);
        co_return Result::success(std::move(modes));
    } catch (const std::exception& e) {
        // Any std::exception from the command or the parsing becomes a failure instead of leaving
        // the coroutine.
        co_return Result::failure("Error playback mode: " + errorText(e));
    }
}

QCoro::Task<CommandResult<RecordMode>> ProToolsFacade::getRecordMode(ProgressCallback onProgress)
{
    using Result = CommandResult<RecordMode>;
    try {
        reportProgress(onProgress, 0.0);
        const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetRecordMode, "{}", onProgress,
                                                                          "GetRecordMode");
        if (!result.isSuccess())
            co_return Result::failure(result.error().value_or("Failed to get record mode"));
        reportProgress(onProgress, 0.7);
        const auto name = json::require<std::string>(*result.result(), "current_setting");
        const RecordMode mode = PtslRecordModeConverter::fromPtsl(name);
        reportProgress(onProgress, 1.0);
        co_return Result::success(mode);
    } catch (const std::exception& e) {
        co_return Result::failure("Error record mode: " + errorText(e));
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enableLoopPlayback(bool enable, ProgressCallback onProgress)
{
    // false sends PM_Normal; no earlier mode is read or restored.
    const auto body = ptsl::SetPlaybackModeRequestBody::create(enable ? ptsl::PlaybackMode::PM_Loop
                                                                      : ptsl::PlaybackMode::PM_Normal);
    co_return co_await runSdkAction(CommandId::SetPlaybackMode, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "SetPlaybackMode");
}

QCoro::Task<CommandResult<double>> ProToolsFacade::getTempo(ProgressCallback onProgress)
{
    // No arguments; a success with no output text hands parseTempo an empty string.
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand({}, std::move(onProgress),
                                                                              "GetTempo.applescript");
    if (!result.isSuccess())
        co_return CommandResult<double>::failure(result.error().value_or("Failed to get tempo"));
    co_return CommandResult<double>::success(parseTempo(result.result().value_or("")));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTempo(double tempo, bool absolute, ProgressCallback onProgress)
{
    // "nan" or "inf" would reach Pro Tools' tempo field as text.
    if (!std::isfinite(tempo))
        co_return CommandResult<void>::failure("Invalid tempo: the tempo must be a finite number");
    // The finite tempo, formatted by scriptRealNumber, is the script's only argument.
    std::vector<std::string> arguments{scriptRealNumber(tempo)};
    // absolute only picks which script receives the number; the number is sent the same way for
    // both.
    std::string script = absolute ? "SetAbsoluteTempo.applescript" : "SetRelativeTempo.applescript";
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), std::move(script));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setCountoffBars(std::int64_t countoffBars, ProgressCallback onProgress)
{
    // The count goes through std::to_string with no range check, so 0 or -1 reaches the script as
    // "0" or "-1".
    std::vector<std::string> arguments{std::to_string(countoffBars)};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), "SetCountoffBars.applescript");
}

} // namespace tandrel
