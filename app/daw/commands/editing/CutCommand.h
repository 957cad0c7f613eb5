/*
 * Cut operation with no parameters; run() forwards only the progress callback to facade().cut and
 * returns that task unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class CutCommand final : public BasicCommand<void, CommandType::cut, "CutCommand"> {
public:
    explicit CutCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().cut(progressCallback()); }
};

} // namespace tandrel
