/*
 * Sets the post-roll duration through the facade from a TimelineLocation fixed at construction.
 * run() logs an info line and then forwards the duration with the progress callback, returning the
 * facade's result.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class SetPostRollDurationCommand final
    : public BasicCommand<void, CommandType::setPostRollDuration, "SetPostRollDurationCommand"> {
public:
    SetPostRollDurationCommand(std::shared_ptr<DAWFacade> facade, TimelineLocation duration)
        : NamedCommand(std::move(facade))
        , duration(std::move(duration))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Nested under the key duration, unlike the timeline end command, which returns the
        // location's JSON as the whole argument object.
        return Json{{"duration", duration.toJson()}};
    }

    const TimelineLocation duration;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running SetPostRollDurationCommand");
        return facade().setPostRollDuration(duration, progressCallback());
    }
};

} // namespace tandrel
