/*
 * Reads the current EditModeOptions from the DAWFacade. No inputs are stored; run() hands the
 * progress callback to getEditModeOptions and returns its CommandResult<EditModeOptions> task
 * unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetEditModeOptionsCommand final
    : public BasicCommand<EditModeOptions, CommandType::getEditModeOptions, "GetEditModeOptionsCommand"> {
public:
    explicit GetEditModeOptionsCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<EditModeOptions>> run() override
    {
        return facade().getEditModeOptions(progressCallback());
    }
};

} // namespace tandrel
