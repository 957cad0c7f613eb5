#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<TransportState>> ProToolsFacade::getTransportState(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<TransportState>::failure("getTransportState is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::startPlayback(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("startPlayback is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::stopPlayback(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("stopPlayback is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::startRecording(TransportState transportState, ProgressCallback onProgress)
{
    (void)transportState;
    (void)onProgress;
    co_return CommandResult<void>::failure("startRecording is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::stopRecording(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("stopRecording is not available yet");
}

QCoro::Task<CommandResult<std::vector<PlaybackMode>>> ProToolsFacade::getPlaybackMode(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::vector<PlaybackMode>>::failure("getPlaybackMode is not available yet");
}

QCoro::Task<CommandResult<RecordMode>> ProToolsFacade::getRecordMode(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<RecordMode>::failure("getRecordMode is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enableLoopPlayback(bool enable, ProgressCallback onProgress)
{
    (void)enable;
    (void)onProgress;
    co_return CommandResult<void>::failure("enableLoopPlayback is not available yet");
}

QCoro::Task<CommandResult<double>> ProToolsFacade::getTempo(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<double>::failure("getTempo is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTempo(double tempo, bool absolute, ProgressCallback onProgress)
{
    (void)tempo;
    (void)absolute;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTempo is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setCountoffBars(std::int64_t countoffBars, ProgressCallback onProgress)
{
    (void)countoffBars;
    (void)onProgress;
    co_return CommandResult<void>::failure("setCountoffBars is not available yet");
}

} // namespace tandrel
