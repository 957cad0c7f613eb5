/*
 * Implements the editing side of the Pro Tools facade: reading and setting the edit mode, edit
 * tool and edit mode options, the clipboard and undo commands, selection and quantize scripts, and
 * the clip list. Work goes down one of two paths. PTSL commands go through ProToolsCommandRunner,
 * and AppleScript files go through runScriptAction with positional string arguments. Runner
 * failures come back as failure results. Most methods also turn exceptions into failure text.
 * getClipList instead logs and rethrows, and the edit-mode-option methods let them pass. Progress
 * is reported at fixed fractions, such as 0, 0.3 or 0.7, then 1.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"
#include "ClipListDecoder.h"

#include "EditingRequestBuilders.h"
#include "ProgressSteps.h"
#include "PtslEditModeConverter.h"
#include "PtslEditToolConverter.h"
#include "ScriptArguments.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "daw/commands/utility/DAWUtils.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <algorithm>
#include <numeric>

namespace tandrel {

namespace {

using Runner = ProToolsCommandRunner;

// Sends the command with an empty JSON object as its body and drops the response value, keeping
// only success or the runner's error. The six clipboard and undo wrappers below differ only in the
// command id and the label passed here.
QCoro::Task<CommandResult<void>> runAction(ptsl::CommandId commandId, std::string operationName,
                                           ProgressCallback onProgress)
{
    const auto result =
        co_await Runner::runSDKCommand(commandId, "{}", std::move(onProgress), std::move(operationName));
    co_return result.withoutValue<void>();
}

// The current setting of a GetEditMode / GetEditTool answer, by PTSL name; a name PTSL does not
// have reads as the fallback.
template <class PtslEnum>
PtslEnum currentSetting(const Json& response, PtslEnum fallback)
{
    // If require raises on a missing current_setting, the try blocks in getEditMode and
    // getEditTool turn it into failure text.
    const auto name = json::require<std::string>(response, "current_setting");
    // A name that enumFromName cannot map gives the fallback, so getEditMode returns slip for any
    // mode name PTSL sends that the enum lacks.
    return enumFromName<PtslEnum>(name).value_or(fallback);
}

// Only used for the log line: an absent limit shows as "null" and 25 shows as "25".
std::string optionalNumberText(const std::optional<std::int64_t>& number)
{
    return number ? std::to_string(*number) : std::string("null");
}

// Parses a decoded GetClipList answer. A non-object answer throws, and so does a clip_list that is
// not an array. Each item goes through Clip::fromJson, keeping the answer's order.
std::vector<Clip> clipsFromPtsl(const Json& response)
{
    if (!response.is_object())
        json::throwNotObject("GetClipList response", response);
    std::vector<Clip> clips;
    const Json* list = json::find(response, "clip_list");
    // An absent or null clip_list is a session without clips, so it gives an empty vector rather
    // than an error.
    if (!list || list->is_null())
        return clips;
    if (!list->is_array())
        json::throwTypeMismatch("clip_list", "a list", *list);
    clips.reserve(list->size());
    for (const Json& item : *list)
        clips.push_back(Clip::fromJson(item));
    return clips;
}

// The clips by start, for reading the log; the result keeps Pro Tools' order.
void logClipsByStart(const std::vector<Clip>& clips)
{
    // The sort and the string building below cost work on large lists, so they are skipped unless
    // debug logging is on.
    if (!LogService::enabled(LogLevel::debug))
        return;
    // Only indices are sorted, so the caller's vector is not reordered. The stable sort keeps Pro
    // Tools' order among equal starts: starts 300, 100, 100 give the order 1, 2, 0.
    std::vector<std::size_t> order(clips.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&clips](std::size_t a, std::size_t b) {
        return clips[a].startPoint.position < clips[b].startPoint.position;
    });
    LogService::d("ProTools: Clips sorted by start time:");
    for (const auto index : order) {
        const Clip& clip = clips[index];
        // Each line holds the full name, the original and user timestamp locations, and then the
        // start and end positions in parentheses.
        LogService::d("  " + clip.clipFullName + ": " + clip.originalTimestampPoint.location + " - "
                      + clip.userTimestampPoint.location + " (" + std::to_string(clip.startPoint.position) + " - "
                      + std::to_string(clip.endPoint.position) + ")");
    }
}

} // namespace

QCoro::Task<CommandResult<EditMode>> ProToolsFacade::getEditMode(ProgressCallback onProgress)
{
    using Result = CommandResult<EditMode>;
    try {
        reportProgress(onProgress, 0);
        const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::GetEditMode, "{}", onProgress, "GetEditMode");
        // A success without a body also counts as failure; when the runner gave no error text, the
        // fixed message is used.
        if (!result.isSuccess() || !result.result())
            co_return Result::failure(result.error().value_or("Failed to get edit mode"));
        reportProgress(onProgress, 0.7);
        // The slip fallback is what any unmapped mode name becomes.
        const auto mode = currentSetting(*result.result(), ptsl::EditMode::EMO_Slip);
        reportProgress(onProgress, 1);
        co_return Result::success(PtslEditModeConverter::fromPtsl(mode));
    } catch (const std::exception& error) {
        // This catches throws from the runner, from currentSetting and from the converter, so the
        // caller only ever sees a result.
        co_return Result::failure("Error getting edit mode: " + errorText(error));
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setEditMode(EditMode editMode, ProgressCallback onProgress)
{
    try {
        reportProgress(onProgress, 0);
        // The body is built before the 0.3 step, so a throw from setEditModeParams reaches the
        // catch with progress still at 0.
        const auto body = setEditModeParams(editMode);
        reportProgress(onProgress, 0.3);
        const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::SetEditMode, body, onProgress, "SetEditMode");
        // Only success is checked; a set command's answer carries nothing the caller needs.
        if (!result.isSuccess())
            co_return CommandResult<void>::failure(result.error().value_or("Failed to set edit mode"));
        reportProgress(onProgress, 1);
        co_return CommandResult<void>::success();
    } catch (const std::exception& error) {
        co_return CommandResult<void>::failure("Error setting edit mode: " + errorText(error));
    }
}

QCoro::Task<CommandResult<EditTool>> ProToolsFacade::getEditTool(ProgressCallback onProgress)
{
    using Result = CommandResult<EditTool>;
    try {
        reportProgress(onProgress, 0);
        const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::GetEditTool, "{}", onProgress, "GetEditTool");
        if (!result.isSuccess() || !result.result())
            co_return Result::failure(result.error().value_or("Failed to get edit tool"));
        reportProgress(onProgress, 0.7);
        // Any tool name PTSL sends that the enum lacks becomes the selector.
        const auto tool = currentSetting(*result.result(), ptsl::EditTool::ET_Selector);
        reportProgress(onProgress, 1);
        co_return Result::success(PtslEditToolConverter::fromPtsl(tool));
    } catch (const std::exception& error) {
        co_return Result::failure("Error getting edit tool: " + errorText(error));
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setEditTool(EditTool editTool, ProgressCallback onProgress)
{
    try {
        reportProgress(onProgress, 0);
        // As in setEditMode, a throw while building the body skips the 0.3 step and lands in the
        // catch.
        const auto body = setEditToolParams(editTool);
        reportProgress(onProgress, 0.3);
        const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::SetEditTool, body, onProgress, "SetEditTool");
        if (!result.isSuccess())
            co_return CommandResult<void>::failure(result.error().value_or("Failed to set edit tool"));
        reportProgress(onProgress, 1);
        co_return CommandResult<void>::success();
    } catch (const std::exception& error) {
        co_return CommandResult<void>::failure("Error setting edit tool: " + errorText(error));
    }
}

// An answer without "edit_mode_options" raises out of the operation: it is no answer to read.
QCoro::Task<CommandResult<EditModeOptions>> ProToolsFacade::getEditModeOptions(ProgressCallback onProgress)
{
    using Result = CommandResult<EditModeOptions>;
    reportProgress(onProgress, 0);
    const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::GetEditModeOptions, "{}", onProgress,
                                                       "GetEditModeOptions");
    reportProgress(onProgress, 0.7);
    // The runner's own error text is dropped here; a non-object body fails with the same fixed
    // message as a failed command.
    if (!result.isSuccess() || !result.result() || !result.result()->is_object())
        co_return Result::failure("Failed to get edit mode options");
    auto options = EditModeOptions::fromJson(*result.result());
    reportProgress(onProgress, 1);
    co_return Result::success(std::move(options));
}

// Reads all eight options and writes them back with the one changed.
QCoro::Task<CommandResult<void>> ProToolsFacade::setEditModeOption(EditModeOption option, bool value,
                                                                   ProgressCallback onProgress)
{
    // No progress is reported before this read. onProgress is copied into it and later moved into
    // the write, so one callback sees both commands.
    const auto current = co_await Runner::runSDKCommand(ptsl::CommandId::GetEditModeOptions, "{}", onProgress,
                                                        "GetEditModeOptions");
    if (!current.isSuccess() || !current.result() || !current.result()->is_object())
        co_return CommandResult<void>::failure("Failed to get edit mode options");
    // Options that are not being changed keep the values just read; withOption sets only the one
    // requested flag on the decoded copy.
    const auto changed = EditModeOptions::fromJson(*current.result()).withOption(option, value);
    co_return co_await runSdkAction(ptsl::CommandId::SetEditModeOptions, createSetEditModeOptionsRequestBody(changed),
                                    std::move(onProgress), "SetEditModeOptions");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::copy(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Copy, "Copy", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::cut(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Cut, "Cut", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::paste(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Paste, "Paste", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::clear(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Clear, "Clear", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::undo(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Undo, "Undo", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::redo(ProgressCallback onProgress)
{
    return runAction(ptsl::CommandId::Redo, "Redo", std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::duplicateSelection(ProgressCallback onProgress)
{
    // No script arguments; the script acts on whatever is currently selected.
    return runScriptAction({}, std::move(onProgress), "DuplicateSelection.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::repeatSelection(std::int64_t count, ProgressCallback onProgress)
{
    // The count reaches the script as decimal text, its only argument.
    return runScriptAction({std::to_string(count)}, std::move(onProgress), "RepeatSelection.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::quantizeClip(std::string clipName,
                                                              ClipQuantizeOptions quantizeOptions,
                                                              ProgressCallback onProgress)
{
    // The select-clip command wants a shared facade; this one outlives the call, so a handle
    // that does not own it is enough.
    const std::shared_ptr<DAWFacade> self(std::shared_ptr<DAWFacade>(), this);
    // The quantize script works on the selection, so a clip that cannot be selected by name stops
    // here before any script runs.
    const bool selected = co_await DAWUtils::selectClipByName(self, clipName);
    if (!selected)
        co_return CommandResult<void>::failure("Failed to select clip " + clipName);
    // The script reads these by position: grid, grid option, the three note flags as script
    // booleans, then swing and strength as decimal text.
    std::vector<std::string> arguments{
        std::string(enumName(quantizeOptions.grid)),
        std::string(enumName(quantizeOptions.gridOption)),
        scriptBool(quantizeOptions.noteOn),
        scriptBool(quantizeOptions.noteOff),
        scriptBool(quantizeOptions.preserveNoteDuration),
        std::to_string(quantizeOptions.swing),
        std::to_string(quantizeOptions.strength),
    };
    // Tuplet, offset, randomize and the include/exclude windows are never set.
    arguments.insert(arguments.end(), 7, "null");
    // The script receives fourteen arguments in total: the seven above followed by the seven
    // "null" placeholders.
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress),
                                       "QuantizeSelectedClip.applescript");
}

QCoro::Task<CommandResult<std::vector<Clip>>> ProToolsFacade::getClipList(std::optional<std::int64_t> limit,
                                                                         std::optional<std::int64_t> offset,
                                                                         ProgressCallback onProgress)
{
    using Result = CommandResult<std::vector<Clip>>;
    // Paging is not sent: the clip list always comes whole.
    LogService::i("ProToolsFacade: getClipList - limit: " + optionalNumberText(limit)
                  + ", offset: " + optionalNumberText(offset));
    try {
        // The text variant returns the raw answer rather than parsed JSON, so the fast decoder
        // below can read it without a full parse.
        const auto answer = co_await Runner::runSDKCommandText(
            ptsl::CommandId::CId_GetClipList, createGetClipListRequestBody(), std::move(onProgress), "GetClipList");
        // A failed request is not an empty clip list.
        if (!answer.isSuccess() || !answer.result())
            co_return answer.withoutValue<std::vector<Clip>>();
        // Large lists are read straight from the text; anything unusual takes the road below,
        // which reports it.
        if (auto fast = decodeClipListText(*answer.result())) {
            LogService::i("ProTools: Retrieved " + std::to_string(fast->size()) + " clips");
            logClipsByStart(*fast);
            co_return Result::success(std::move(*fast));
        }
        // Only reached when the fast decoder returns nothing; a body that cannot be decoded
        // returns the runner's failure without a value.
        const auto response = Runner::decodeResponseBody(*answer.result());
        if (!response.isSuccess() || !response.result())
            co_return response.withoutValue<std::vector<Clip>>();
        std::vector<Clip> clips;
        // Parse errors from the slow path are logged at error level and become a failure result
        // here instead of reaching the outer catch.
        try {
            clips = clipsFromPtsl(*response.result());
            LogService::i("ProTools: Retrieved " + std::to_string(clips.size()) + " clips");
            logClipsByStart(clips);
        } catch (const std::exception& error) {
            const auto text = errorText(error);
            LogService::e("ProTools: Failed to parse clip list → " + text);
            co_return Result::failure("Failed to parse clip list → " + text);
        }
        co_return Result::success(std::move(clips));
    } catch (const std::exception& error) {
        // Any other exception, such as one from the runner or the decoders, is logged and then
        // rethrown, so callers of this method must handle exceptions themselves.
        LogService::e("ProToolsFacade: getClipList failed: " + errorText(error));
        throw;
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectClipByName(std::string clipName, ProgressCallback onProgress)
{
    // The clip name is the script's only argument.
    return runScriptAction({std::move(clipName)}, std::move(onProgress), "SelectClipByName.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectSongStartToEnd(ProgressCallback onProgress)
{
    return runScriptAction({}, std::move(onProgress), "SelectSongUsingSelectedTracksRegions.applescript");
}

} // namespace tandrel
