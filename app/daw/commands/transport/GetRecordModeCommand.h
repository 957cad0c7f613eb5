/*
 * A query command with no arguments: run passes the progress callback to the facade's
 * getRecordMode and returns that task unchanged, yielding a single record mode.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetRecordModeCommand final : public BasicCommand<RecordMode, CommandType::getRecordMode, "GetRecordModeCommand"> {
public:
    explicit GetRecordModeCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<RecordMode>> run() override { return facade().getRecordMode(progressCallback()); }
};

} // namespace tandrel
