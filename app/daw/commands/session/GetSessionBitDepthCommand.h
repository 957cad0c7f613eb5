/*
 * Reads the session bit depth as a BitDepth from the DAWFacade; run() logs before returning the
 * facade task, so the log marks the start of the query, not its result.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class GetSessionBitDepthCommand final
    : public BasicCommand<BitDepth, CommandType::getSessionBitDepth, "GetSessionBitDepthCommand"> {
public:
    explicit GetSessionBitDepthCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<BitDepth>> run() override
    {
        LogService::i("Executing GetSessionBitDepthCommand");
        return facade().getSessionBitDepth(progressCallback());
    }
};

} // namespace tandrel
