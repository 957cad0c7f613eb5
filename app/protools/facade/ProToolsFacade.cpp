#include "ProToolsFacade.h"

namespace tandrel {

ProToolsFacade::ProToolsFacade(std::shared_ptr<DawAppSettingsProvider> settings)
    : m_settings(std::move(settings))
{
}

bool ProToolsFacade::init()
{
    return false;
}

QCoro::Task<CommandResult<bool>> ProToolsFacade::registerConnection(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<bool>::failure("registerConnection is not available yet");
}

QCoro::Task<CommandResult<bool>> ProToolsFacade::isHostReady(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<bool>::failure("isHostReady is not available yet");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getAudioEngine(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::string>::failure("getAudioEngine is not available yet");
}

} // namespace tandrel
