#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> ProToolsFacade::createSession(CreateSessionParams params, ProgressCallback onProgress)
{
    (void)params;
    (void)onProgress;
    co_return CommandResult<void>::failure("createSession is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::openSession(std::string sessionPath, ProgressCallback onProgress)
{
    (void)sessionPath;
    (void)onProgress;
    co_return CommandResult<void>::failure("openSession is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::openLastSession(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("openLastSession is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::closeSession(bool saveOnClose, ProgressCallback onProgress)
{
    (void)saveOnClose;
    (void)onProgress;
    co_return CommandResult<void>::failure("closeSession is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::saveSession(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("saveSession is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::saveSessionAs(std::string sessionSaveAsName, ProgressCallback onProgress)
{
    (void)sessionSaveAsName;
    (void)onProgress;
    co_return CommandResult<void>::failure("saveSessionAs is not available yet");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getSessionName(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::string>::failure("getSessionName is not available yet");
}

QCoro::Task<CommandResult<SessionAudioFormat>> ProToolsFacade::getSessionAudioFormat(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<SessionAudioFormat>::failure("getSessionAudioFormat is not available yet");
}

QCoro::Task<CommandResult<SampleRate>> ProToolsFacade::getSessionSampleRate(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<SampleRate>::failure("getSessionSampleRate is not available yet");
}

QCoro::Task<CommandResult<BitDepth>> ProToolsFacade::getSessionBitDepth(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<BitDepth>::failure("getSessionBitDepth is not available yet");
}

QCoro::Task<CommandResult<std::vector<FileLocation>>> ProToolsFacade::getFileLocations(std::optional<std::vector<FileLocationTypeFilter>> filters, std::optional<std::int64_t> pageLimit, std::optional<std::int64_t> pageOffset, ProgressCallback onProgress)
{
    (void)filters;
    (void)pageLimit;
    (void)pageOffset;
    (void)onProgress;
    co_return CommandResult<std::vector<FileLocation>>::failure("getFileLocations is not available yet");
}

} // namespace tandrel
