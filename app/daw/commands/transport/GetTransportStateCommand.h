/*
 * A query command with no arguments that reads the transport state through the facade;
 * TransportCommand runs it in preRun, and DAWUtils and the command factory build it too.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetTransportStateCommand final
    : public BasicCommand<TransportState, CommandType::getTransportState, "GetTransportStateCommand"> {
public:
    explicit GetTransportStateCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<TransportState>> run() override { return facade().getTransportState(progressCallback()); }
};

} // namespace tandrel
