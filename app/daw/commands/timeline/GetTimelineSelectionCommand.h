/*
 * Reads the timeline selection through the facade in one location type fixed at construction.
 * arguments() reports that type by name under the key type. run() passes the same type, with the
 * progress callback, to the facade.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetTimelineSelectionCommand final
    : public BasicCommand<TimelineSelection, CommandType::getTimelineSelection, "GetTimelineSelectionCommand"> {
public:
    GetTimelineSelectionCommand(std::shared_ptr<DAWFacade> facade, TimelineLocationType type)
        : NamedCommand(std::move(facade))
        , type(type)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"type", nameOf(type)}};
    }

    // Const, so the reported arguments and the type sent to the facade are always the same value.
    const TimelineLocationType type;

protected:
    QCoro::Task<CommandResult<TimelineSelection>> run() override
    {
        return facade().getTimelineSelection(type, progressCallback());
    }
};

} // namespace tandrel
