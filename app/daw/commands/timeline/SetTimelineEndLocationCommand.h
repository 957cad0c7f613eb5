/*
 * Moves the timeline end to a TimelineLocation stored at construction, going through the facade
 * with the progress callback and returning the facade's result.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTimelineEndLocationCommand final
    : public BasicCommand<void, CommandType::setTimelineEndLocation, "SetTimelineEndLocationCommand"> {
public:
    SetTimelineEndLocationCommand(std::shared_ptr<DAWFacade> facade, TimelineLocation location)
        : NamedCommand(std::move(facade))
        , location(std::move(location))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The location's JSON is the whole argument object rather than being nested under a key,
        // so its own keys appear at the top level.
        return location.toJson();
    }

    const TimelineLocation location;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setTimelineEndLocation(location, progressCallback());
    }
};

} // namespace tandrel
