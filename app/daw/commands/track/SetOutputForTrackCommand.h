/*
 * Routes a named track to a named output through the facade. The names are stored const, reported
 * under trackName and outputName, and sent with the progress callback in run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetOutputForTrackCommand final
    : public BasicCommand<void, CommandType::setOutputForTrack, "SetOutputForTrackCommand"> {
public:
    SetOutputForTrackCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, std::string outputName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , outputName(std::move(outputName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName}, {"outputName", outputName}};
    }

    const std::string trackName;
    const std::string outputName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // The names are forwarded without any check, so an empty or unknown one reaches the facade
        // exactly as given.
        return facade().setOutputForTrack(trackName, outputName, progressCallback());
    }
};

} // namespace tandrel
