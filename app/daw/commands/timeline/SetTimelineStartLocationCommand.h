#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

// Moves the selection's start; afterwards the main counter shows the location's kind.
class SetTimelineStartLocationCommand final
    : public BasicCommand<void, CommandType::setTimelineStartLocation, "SetTimelineStartLocationCommand"> {
public:
    SetTimelineStartLocationCommand(std::shared_ptr<DAWFacade> facade, TimelineLocation location)
        : NamedCommand(std::move(facade))
        , location(std::move(location))
    {
    }

    // The location's own JSON map.
    Json arguments() const override { return location.toJson(); }

    const TimelineLocation location;

protected:
    QCoro::Task<CommandResult<void>> run() override;
    QCoro::Task<void> postRun() override;
};

} // namespace tandrel
