/*
 * Argument-free command that copies through the DAWFacade: run() is not a coroutine itself, it
 * just returns facade().copy's task with the progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class CopyCommand final : public BasicCommand<void, CommandType::copy, "CopyCommand"> {
public:
    explicit CopyCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().copy(progressCallback()); }
};

} // namespace tandrel
