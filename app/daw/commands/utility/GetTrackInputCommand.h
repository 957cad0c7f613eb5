/*
 * A query command that asks the facade for the input of one track, named at construction; the
 * factory fills the name from trackName, or from name when trackName is absent or null.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetTrackInputCommand final
    : public BasicCommand<std::string, CommandType::getTrackInput, "GetTrackInputCommand"> {
public:
    GetTrackInputCommand(std::shared_ptr<DAWFacade> facade, std::string trackName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName}};
    }

    // Read by both arguments and run; fixed once the command is built.
    const std::string trackName;

protected:
    QCoro::Task<CommandResult<std::string>> run() override
    {
        return facade().getTrackInput(trackName, progressCallback());
    }
};

} // namespace tandrel
