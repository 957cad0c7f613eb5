/*
 * Reopens the most recent session through the DAWFacade. It holds no arguments; run() emits an
 * info log and then returns openLastSession's task, leaving which session counts as last to the
 * facade.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class OpenLastSessionCommand final : public BasicCommand<void, CommandType::openLastSession, "OpenLastSessionCommand"> {
public:
    explicit OpenLastSessionCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running OpenLastSessionCommand");
        return facade().openLastSession(progressCallback());
    }
};

} // namespace tandrel
