/*
 * Asks the DAW, through the shared DAWFacade, to update the click for one track using a named
 * preset. Both names are stored const at construction, listed by arguments() under matching keys,
 * and handed unchanged to facade().updateClick when run() is invoked.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class UpdateClickCommand final : public BasicCommand<void, CommandType::updateClick, "UpdateClickCommand"> {
public:
    UpdateClickCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, std::string presetName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , presetName(std::move(presetName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName}, {"presetName", presetName}};
    }

    const std::string trackName;
    const std::string presetName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().updateClick(trackName, presetName, progressCallback());
    }
};

} // namespace tandrel
