/*
 * Turns post-roll on or off through the DAWFacade according to the enable flag captured at
 * construction, which arguments() reports under the key enable.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class EnablePostRollCommand final : public BasicCommand<void, CommandType::enablePostRoll, "EnablePostRollCommand"> {
public:
    EnablePostRollCommand(std::shared_ptr<DAWFacade> facade, bool enable)
        : NamedCommand(std::move(facade))
        , enable(enable)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"enable", enable}};
    }

    const bool enable;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Written when run() is called, before the facade call, because run() returns the task
        // rather than awaiting it.
        LogService::i("Running EnablePostRollCommand");
        return facade().enablePostRoll(enable, progressCallback());
    }
};

} // namespace tandrel
