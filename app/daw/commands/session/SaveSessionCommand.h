/*
 * Saves the current session in place through the DAWFacade; the command carries no arguments and
 * run() just returns the facade's saveSession task.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SaveSessionCommand final : public BasicCommand<void, CommandType::saveSession, "SaveSessionCommand"> {
public:
    explicit SaveSessionCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().saveSession(progressCallback()); }
};

} // namespace tandrel
