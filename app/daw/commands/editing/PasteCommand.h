/*
 * Pastes through the DAWFacade with no parameters; run() supplies the progress callback and
 * returns facade().paste's task without awaiting it.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class PasteCommand final : public BasicCommand<void, CommandType::paste, "PasteCommand"> {
public:
    explicit PasteCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().paste(progressCallback()); }
};

} // namespace tandrel
