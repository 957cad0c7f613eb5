/*
 * Routes a named input to a named track through the facade. Both names are stored const at
 * construction, reported under trackName and inputName, and passed with the progress callback in
 * run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetInputForTrackCommand final
    : public BasicCommand<void, CommandType::setInputForTrack, "SetInputForTrackCommand"> {
public:
    SetInputForTrackCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, std::string inputName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , inputName(std::move(inputName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName}, {"inputName", inputName}};
    }

    const std::string trackName;
    const std::string inputName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Neither name is checked before the call, so an empty or unknown name reaches the facade
        // exactly as given.
        return facade().setInputForTrack(trackName, inputName, progressCallback());
    }
};

} // namespace tandrel
