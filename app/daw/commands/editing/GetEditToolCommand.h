/*
 * Fetches the active EditTool through the DAWFacade; the command holds no arguments, and run()
 * returns the facade's task, which carries an EditTool in its CommandResult.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetEditToolCommand final : public BasicCommand<EditTool, CommandType::getEditTool, "GetEditToolCommand"> {
public:
    explicit GetEditToolCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<EditTool>> run() override { return facade().getEditTool(progressCallback()); }
};

} // namespace tandrel
