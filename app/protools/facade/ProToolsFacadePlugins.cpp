#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> ProToolsFacade::loadPlugin(std::string trackName, TrackType trackType, Insert position, Plugin plugin, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)position;
    (void)plugin;
    (void)onProgress;
    co_return CommandResult<void>::failure("loadPlugin is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::removePlugin(std::string trackName, TrackType trackType, std::string position, std::string pluginName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)position;
    (void)pluginName;
    (void)onProgress;
    co_return CommandResult<void>::failure("removePlugin is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPluginPreset(std::string presetName, std::string pluginName, std::string trackName, TrackType trackType, std::string position, ProgressCallback onProgress)
{
    (void)presetName;
    (void)pluginName;
    (void)trackName;
    (void)trackType;
    (void)position;
    (void)onProgress;
    co_return CommandResult<void>::failure("setPluginPreset is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::removeBus(std::string trackName, TrackType trackType, std::int64_t position, std::int64_t busNumber, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)position;
    (void)busNumber;
    (void)onProgress;
    co_return CommandResult<void>::failure("removeBus is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setBusLevel(std::string trackName, TrackType trackType, std::int64_t position, std::int64_t busNumber, double level, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)position;
    (void)busNumber;
    (void)level;
    (void)onProgress;
    co_return CommandResult<void>::failure("setBusLevel is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createClickTrack(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("createClickTrack is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::updateClick(std::string trackName, std::string presetName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)presetName;
    (void)onProgress;
    co_return CommandResult<void>::failure("updateClick is not available yet");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getMonitorOutputPath(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::string>::failure("getMonitorOutputPath is not available yet");
}

} // namespace tandrel
