/*
 * Removes a named plugin from a track through the DAWFacade. Here position is a free-form string
 * rather than an Insert enum, so arguments() and run() both pass it through untouched; only
 * trackType is converted to a name.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class RemovePluginCommand final : public BasicCommand<void, CommandType::removePlugin, "RemovePluginCommand"> {
public:
    RemovePluginCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                        std::string position, std::string pluginName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , position(std::move(position))
        , pluginName(std::move(pluginName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName},
                    {"trackType", nameOf(trackType)},
                    {"position", position},
                    {"pluginName", pluginName}};
    }

    const std::string trackName;
    const TrackType trackType;
    const std::string position;
    const std::string pluginName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // This log line is written when run() is called, before the removal task is created; run()
        // returns that task without awaiting it.
        LogService::i("Running RemovePluginCommand");
        return facade().removePlugin(trackName, trackType, position, pluginName, progressCallback());
    }
};

} // namespace tandrel
