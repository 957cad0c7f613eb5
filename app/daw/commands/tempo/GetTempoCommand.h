/*
 * Reads the session tempo as a double from the DAWFacade; run() forwards the progress callback and
 * returns that task, adding no conversion of its own.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetTempoCommand final : public BasicCommand<double, CommandType::getTempo, "GetTempoCommand"> {
public:
    explicit GetTempoCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<double>> run() override { return facade().getTempo(progressCallback()); }
};

} // namespace tandrel
