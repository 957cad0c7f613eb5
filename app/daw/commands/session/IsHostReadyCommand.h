/*
 * Asks the DAWFacade whether the host is ready, yielding a bool in the CommandResult; run() only
 * forwards the progress callback and returns that task.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class IsHostReadyCommand final : public BasicCommand<bool, CommandType::isHostReady, "IsHostReadyCommand"> {
public:
    explicit IsHostReadyCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<bool>> run() override { return facade().isHostReady(progressCallback()); }
};

} // namespace tandrel
