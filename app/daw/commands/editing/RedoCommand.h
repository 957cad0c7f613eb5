/*
 * Redo with no arguments: run() forwards the progress callback to facade().redo and hands back
 * that task, so redo behaviour is entirely the facade's.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class RedoCommand final : public BasicCommand<void, CommandType::redo, "RedoCommand"> {
public:
    explicit RedoCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().redo(progressCallback()); }
};

} // namespace tandrel
