/*
 * Closes the current session through the DAWFacade, with a saveOnClose flag chosen at construction
 * and recorded under that key in arguments().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class CloseSessionCommand final : public BasicCommand<void, CommandType::closeSession, "CloseSessionCommand"> {
public:
    CloseSessionCommand(std::shared_ptr<DAWFacade> facade, bool saveOnClose)
        : NamedCommand(std::move(facade))
        , saveOnClose(saveOnClose)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"saveOnClose", saveOnClose}};
    }

    const bool saveOnClose;

protected:
    // What true or false leads to is decided by facade().closeSession; this method only forwards
    // the flag.
    QCoro::Task<CommandResult<void>> run() override { return facade().closeSession(saveOnClose, progressCallback()); }
};

} // namespace tandrel
