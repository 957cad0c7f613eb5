/*
 * A query command without arguments that asks the facade for the monitor output path and returns
 * it as text, forwarding the progress callback unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetMonitorOutputPathCommand final
    : public BasicCommand<std::string, CommandType::getMonitorOutputPath, "GetMonitorOutputPathCommand"> {
public:
    explicit GetMonitorOutputPathCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<std::string>> run() override { return facade().getMonitorOutputPath(progressCallback()); }
};

} // namespace tandrel
