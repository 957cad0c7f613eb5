/*
 * Moves the DAW to the next region by forwarding to the facade with the progress callback, and
 * returns the facade's result as is. It takes no arguments, and run() writes one info log line
 * each time it starts, before the facade call.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class NavigateToNextRegionCommand final
    : public BasicCommand<void, CommandType::navigateToNextRegion, "NavigateToNextRegionCommand"> {
public:
    explicit NavigateToNextRegionCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running NavigateToNextRegionCommand");
        return facade().navigateToNextRegion(progressCallback());
    }
};

} // namespace tandrel
