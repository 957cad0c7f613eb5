#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<std::string>> ProToolsFacade::bounceTrack(std::string trackName, TrackBounceParams params, ProgressCallback onProgress)
{
    (void)trackName;
    (void)params;
    (void)onProgress;
    co_return CommandResult<std::string>::failure("bounceTrack is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::exportMix(ExportMixParameters parameters, ProgressCallback onProgress)
{
    (void)parameters;
    (void)onProgress;
    co_return CommandResult<void>::failure("exportMix is not available yet");
}

} // namespace tandrel
