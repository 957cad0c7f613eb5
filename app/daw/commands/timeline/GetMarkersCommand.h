/*
 * Asks the DAW facade for the session's markers and returns the facade's result, a list of Marker
 * values, as is. The command takes no arguments and has no step before or after run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetMarkersCommand final : public BasicCommand<std::vector<Marker>, CommandType::getMarkers, "GetMarkersCommand"> {
public:
    explicit GetMarkersCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<std::vector<Marker>>> run() override { return facade().getMarkers(progressCallback()); }
};

} // namespace tandrel
