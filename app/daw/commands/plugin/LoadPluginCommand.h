/*
 * Loads a plugin onto a track through the DAWFacade. Track name, track type, insert position and
 * the Plugin value are all fixed at construction; arguments() turns the enums into names, and
 * run() logs and then forwards all four with the progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class LoadPluginCommand final : public BasicCommand<void, CommandType::loadPlugin, "LoadPluginCommand"> {
public:
    LoadPluginCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType, Insert position,
                      Plugin plugin)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , position(position)
        , plugin(std::move(plugin))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Enum fields become their nameOf text; the pluginCategory entry is whatever plugin.when
        // yields for the lambda that names a PluginCategory, so nothing else about the plugin is
        // recorded.
        return Json{{"trackName", trackName},
                    {"trackType", nameOf(trackType)},
                    {"position", nameOf(position)},
                    {"pluginCategory", plugin.when([](PluginCategory category) { return nameOf(category); })}};
    }

    const std::string trackName;
    const TrackType trackType;
    const Insert position;
    const Plugin plugin;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running LoadPluginCommand");
        return facade().loadPlugin(trackName, trackType, position, plugin, progressCallback());
    }
};

} // namespace tandrel
