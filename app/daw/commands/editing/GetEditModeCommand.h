/*
 * Query command whose result type is EditMode: run() returns facade().getEditMode's task directly,
 * so the value produced is whatever the facade reports, wrapped in CommandResult.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetEditModeCommand final : public BasicCommand<EditMode, CommandType::getEditMode, "GetEditModeCommand"> {
public:
    explicit GetEditModeCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<EditMode>> run() override { return facade().getEditMode(progressCallback()); }
};

} // namespace tandrel
