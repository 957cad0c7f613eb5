/*
 * Queries the session's audio format from the DAWFacade. run() writes an info log and then returns
 * getSessionAudioFormat's task, so the log comes before the request rather than reporting its
 * outcome.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class GetSessionAudioFormatCommand final
    : public BasicCommand<SessionAudioFormat, CommandType::getSessionAudioFormat, "GetSessionAudioFormatCommand"> {
public:
    explicit GetSessionAudioFormatCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<SessionAudioFormat>> run() override
    {
        LogService::i("Executing GetSessionAudioFormatCommand");
        return facade().getSessionAudioFormat(progressCallback());
    }
};

} // namespace tandrel
