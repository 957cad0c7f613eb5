/*
 * Returns the current session name as a string from the DAWFacade; run() logs an info line and
 * then returns getSessionName's task unawaited, so the name itself never passes through this
 * class.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class GetSessionNameCommand final
    : public BasicCommand<std::string, CommandType::getSessionName, "GetSessionNameCommand"> {
public:
    explicit GetSessionNameCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<std::string>> run() override
    {
        LogService::i("Executing GetSessionNameCommand");
        return facade().getSessionName(progressCallback());
    }
};

} // namespace tandrel
