/*
 * Drives plugin, send bus and click track work in Pro Tools by running AppleScript files through
 * runScriptAction. Each method turns its parameters into a list of strings that the script reads
 * by position. scriptTrackType maps the track type to the word the scripts expect, and numbers
 * become decimal text. The monitor output path is the only value read through a PTSL command
 * instead.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ProToolsPluginPaths.h"
#include "ProToolsTrackUtils.h"
#include "ScriptArguments.h"

#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <cmath>

namespace tandrel {

namespace {

using Runner = ProToolsCommandRunner;

} // namespace

QCoro::Task<CommandResult<void>> ProToolsFacade::loadPlugin(std::string trackName, TrackType trackType,
                                                            Insert position, Plugin plugin,
                                                            ProgressCallback onProgress)
{
    const auto typeWord = scriptTrackType(trackType);
    const std::string insertName(enumName(position));
    // The lambda maps the plugin's category to a file path. An unsupported category logs its name
    // and yields no path, which the check below then reports.
    const auto path = plugin.when([](PluginCategory category) {
        auto found = ProToolsPluginPaths::pluginPath(category);
        if (!found)
            LogService::e("Protools Facade - loadPlugin - Plugin not supported: " + std::string(enumName(category)));
        return found;
    });
    // For an unsupported category, both this log and the one inside the lambda are written.
    if (!path) {
        LogService::e("Protools Facade - loadPlugin - Plugin path not found");
        co_return CommandResult<void>::failure("Plugin path not found");
    }
    // Positional order for the load script: plugin path, track name, track type word, insert name.
    std::vector<std::string> arguments{*path, std::move(trackName), typeWord, insertName};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), "LoadPlugin.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::removePlugin(std::string trackName, TrackType trackType,
                                                              std::string position, std::string pluginName,
                                                              ProgressCallback onProgress)
{
    // The plugin name comes first here, unlike the load script, whose first argument is a path.
    return runScriptAction(
        {std::move(pluginName), std::move(trackName), scriptTrackType(trackType), std::move(position)},
        std::move(onProgress), "RemovePluginProTools.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPluginPreset(std::string presetName, std::string pluginName,
                                                                 std::string trackName, TrackType trackType,
                                                                 std::string position, ProgressCallback onProgress)
{
    // Positional order: preset, plugin, track, track type word, insert position.
    return runScriptAction(
        {std::move(presetName), std::move(pluginName), std::move(trackName), scriptTrackType(trackType),
         std::move(position)},
        std::move(onProgress), "SetPresetForPluginForTrack.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::removeBus(std::string trackName, TrackType trackType,
                                                           std::int64_t position, std::int64_t busNumber,
                                                           ProgressCallback onProgress)
{
    // Position and bus number reach the script as decimal text.
    return runScriptAction({std::move(trackName), scriptTrackType(trackType), std::to_string(position),
                            std::to_string(busNumber)},
                           std::move(onProgress), "RemoveBus.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setBusLevel(std::string trackName, TrackType trackType,
                                                             std::int64_t position, std::int64_t busNumber,
                                                             double level, ProgressCallback onProgress)
{
    // A NaN or an infinity would reach Pro Tools as a word the script cannot use.
    if (!std::isfinite(level))
        co_return CommandResult<void>::failure("Bus level must be a finite number");
    // The level is formatted by scriptRealNumber only after the finiteness check above, so the
    // script always gets a plain number.
    std::vector<std::string> arguments{std::move(trackName), scriptTrackType(trackType), std::to_string(position),
                                       std::to_string(busNumber), scriptRealNumber(level)};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), "SetLevelForBus.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createClickTrack(ProgressCallback onProgress)
{
    // No arguments; the script does the whole job itself.
    return runScriptAction({}, std::move(onProgress), "CreateClickTrack.applescript");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::updateClick(std::string trackName, std::string presetName,
                                                             ProgressCallback onProgress)
{
    // Track name first, then preset name.
    return runScriptAction({std::move(trackName), std::move(presetName)}, std::move(onProgress),
                           "UpdateClickPluginClick.applescript");
}

// A monitor_path that is present but not a text raises: the answer has an unexpected shape.
QCoro::Task<CommandResult<std::string>> ProToolsFacade::getMonitorOutputPath(ProgressCallback onProgress)
{
    const auto result = co_await Runner::runSDKCommand(ptsl::CommandId::CId_GetMonitorOutputPath, "{}",
                                                       std::move(onProgress), "GetMonitorOutputPath");
    // A success without a body also reads as failure.
    if (!result.isSuccess() || !result.result())
        co_return CommandResult<std::string>::failure(result.error().value_or("Failed to get monitor output path"));
    // A success whose answer lacks monitor_path gives an empty string, not a failure.
    co_return CommandResult<std::string>::success(
        json::optional<std::string>(*result.result(), "monitor_path").value_or(std::string()));
}

} // namespace tandrel
