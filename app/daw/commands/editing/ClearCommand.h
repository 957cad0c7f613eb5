/*
 * Command with no arguments that clears through the DAWFacade; run() returns the facade's clear
 * task directly, passing along this command's progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class ClearCommand final : public BasicCommand<void, CommandType::clear, "ClearCommand"> {
public:
    explicit ClearCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().clear(progressCallback()); }
};

} // namespace tandrel
