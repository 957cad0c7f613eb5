/*
 * Applies a named preset to a plugin on a given track through the DAWFacade. All five values are
 * const and set at construction; the constructor takes them as preset, plugin, track name, track
 * type, position, and run() forwards them to setPluginPreset in that same order.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class SetPluginPresetCommand final : public BasicCommand<void, CommandType::setPluginPreset, "SetPluginPresetCommand"> {
public:
    SetPluginPresetCommand(std::shared_ptr<DAWFacade> facade, std::string presetName, std::string pluginName,
                           std::string trackName, TrackType trackType, std::string position)
        : NamedCommand(std::move(facade))
        , presetName(std::move(presetName))
        , pluginName(std::move(pluginName))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , position(std::move(position))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // trackType is the only converted field, written by nameOf; position, like the names, is
        // stored and recorded as a plain string.
        return Json{{"presetName", presetName},
                    {"pluginName", pluginName},
                    {"trackName", trackName},
                    {"trackType", nameOf(trackType)},
                    {"position", position}};
    }

    const std::string presetName;
    const std::string pluginName;
    const std::string trackName;
    const TrackType trackType;
    const std::string position;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running SetPluginPresetCommand");
        return facade().setPluginPreset(presetName, pluginName, trackName, trackType, position, progressCallback());
    }
};

} // namespace tandrel
