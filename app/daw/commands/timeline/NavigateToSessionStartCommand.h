/*
 * Sends the DAW to the session start through the facade, passing the progress callback and
 * returning the facade's result unchanged. There are no arguments, and run() writes an info log
 * line before the call is made.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class NavigateToSessionStartCommand final
    : public BasicCommand<void, CommandType::navigateToSessionStart, "NavigateToSessionStartCommand"> {
public:
    explicit NavigateToSessionStartCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running NavigateToSessionStartCommand");
        return facade().navigateToSessionStart(progressCallback());
    }
};

} // namespace tandrel
