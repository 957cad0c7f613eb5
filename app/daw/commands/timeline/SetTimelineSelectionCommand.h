/*
 * Applies a whole TimelineSelection through the facade. The selection is stored const at
 * construction, so arguments() and run() always use the same value.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTimelineSelectionCommand final
    : public BasicCommand<void, CommandType::setTimelineSelection, "SetTimelineSelectionCommand"> {
public:
    SetTimelineSelectionCommand(std::shared_ptr<DAWFacade> facade, TimelineSelection selection)
        : NamedCommand(std::move(facade))
        , selection(std::move(selection))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Reported as the selection's own JSON, nested under the key selection.
        return Json{{"selection", selection.toJson()}};
    }

    const TimelineSelection selection;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setTimelineSelection(selection, progressCallback());
    }
};

} // namespace tandrel
