/*
 * Awaits a DAWUtils edit-mode-option helper in preRun, then run passes count and the progress
 * callback to the facade's repeatSelection.
 */
#include "RepeatSelectionCommand.h"

#include "daw/commands/utility/DAWUtils.h"

namespace tandrel {

QCoro::Task<void> RepeatSelectionCommand::preRun()
{
    co_await DAWUtils::setEditModeOption(facadePtr());
}

QCoro::Task<CommandResult<void>> RepeatSelectionCommand::run()
{
    return facade().repeatSelection(count, progressCallback());
}

} // namespace tandrel
