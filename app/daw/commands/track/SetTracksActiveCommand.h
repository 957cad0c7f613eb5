/*
 * Makes a list of tracks active or inactive through the facade in one call. The names and the flag
 * are fixed at construction and reported under trackNames and active.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTracksActiveCommand final : public BasicCommand<void, CommandType::setTracksActive, "SetTracksActiveCommand"> {
public:
    SetTracksActiveCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool active)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , active(active)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"active", active}};
    }

    const std::vector<std::string> trackNames;
    const bool active;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // The whole list goes in one call rather than track by track, and an empty list is not
        // rejected here.
        return facade().setTracksActive(trackNames, active, progressCallback());
    }
};

} // namespace tandrel
