/*
 * Duplicates the current selection through the DAWFacade. No state beyond the facade is held, so
 * arguments() is inherited and run() passes only the progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class DuplicateSelectionCommand final
    : public BasicCommand<void, CommandType::duplicateSelection, "DuplicateSelectionCommand"> {
public:
    explicit DuplicateSelectionCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().duplicateSelection(progressCallback()); }
};

} // namespace tandrel
