/*
 * Undo with no parameters; run() passes the progress callback to facade().undo and returns that
 * task, leaving undo semantics to the facade.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class UndoCommand final : public BasicCommand<void, CommandType::undo, "UndoCommand"> {
public:
    explicit UndoCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().undo(progressCallback()); }
};

} // namespace tandrel
