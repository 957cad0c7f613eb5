/*
 * Fetches the session's SampleRate through the DAWFacade; no inputs are stored, and run() logs
 * first, then returns the facade's task, whose CommandResult carries the rate.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class GetSessionSampleRateCommand final
    : public BasicCommand<SampleRate, CommandType::getSessionSampleRate, "GetSessionSampleRateCommand"> {
public:
    explicit GetSessionSampleRateCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<SampleRate>> run() override
    {
        LogService::i("Executing GetSessionSampleRateCommand");
        return facade().getSessionSampleRate(progressCallback());
    }
};

} // namespace tandrel
