#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<EditMode>> ProToolsFacade::getEditMode(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<EditMode>::failure("getEditMode is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setEditMode(EditMode editMode, ProgressCallback onProgress)
{
    (void)editMode;
    (void)onProgress;
    co_return CommandResult<void>::failure("setEditMode is not available yet");
}

QCoro::Task<CommandResult<EditTool>> ProToolsFacade::getEditTool(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<EditTool>::failure("getEditTool is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setEditTool(EditTool editTool, ProgressCallback onProgress)
{
    (void)editTool;
    (void)onProgress;
    co_return CommandResult<void>::failure("setEditTool is not available yet");
}

QCoro::Task<CommandResult<EditModeOptions>> ProToolsFacade::getEditModeOptions(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<EditModeOptions>::failure("getEditModeOptions is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setEditModeOption(EditModeOption option, bool value, ProgressCallback onProgress)
{
    (void)option;
    (void)value;
    (void)onProgress;
    co_return CommandResult<void>::failure("setEditModeOption is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::copy(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("copy is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::cut(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("cut is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::paste(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("paste is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::clear(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("clear is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::undo(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("undo is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::redo(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("redo is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::duplicateSelection(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("duplicateSelection is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::repeatSelection(std::int64_t count, ProgressCallback onProgress)
{
    (void)count;
    (void)onProgress;
    co_return CommandResult<void>::failure("repeatSelection is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::quantizeClip(std::string clipName, ClipQuantizeOptions quantizeOptions, ProgressCallback onProgress)
{
    (void)clipName;
    (void)quantizeOptions;
    (void)onProgress;
    co_return CommandResult<void>::failure("quantizeClip is not available yet");
}

QCoro::Task<CommandResult<std::vector<Clip>>> ProToolsFacade::getClipList(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, ProgressCallback onProgress)
{
    (void)limit;
    (void)offset;
    (void)onProgress;
    co_return CommandResult<std::vector<Clip>>::failure("getClipList is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectClipByName(std::string clipName, ProgressCallback onProgress)
{
    (void)clipName;
    (void)onProgress;
    co_return CommandResult<void>::failure("selectClipByName is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectSongStartToEnd(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("selectSongStartToEnd is not available yet");
}

} // namespace tandrel
