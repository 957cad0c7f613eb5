/*
 * Opens or closes a list of tracks through the facade in one call. The names and the open flag are
 * stored const, reported under trackNames and open, and forwarded in run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTracksOpenCommand final : public BasicCommand<void, CommandType::setTracksOpen, "SetTracksOpenCommand"> {
public:
    SetTracksOpenCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool open)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , open(open)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"open", open}};
    }

    const std::vector<std::string> trackNames;
    const bool open;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // The list is sent as is, empty included, and the facade's result is returned unchanged.
        return facade().setTracksOpen(trackNames, open, progressCallback());
    }
};

} // namespace tandrel
