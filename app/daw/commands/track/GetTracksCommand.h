/*
 * Fetches the session's tracks through the facade and returns them as a list of Track. run()
 * writes an info line first. LoadTrackPresetCommand runs this command in its preRun to read the
 * tracks before its own call.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class GetTracksCommand final : public BasicCommand<std::vector<Track>, CommandType::getTracks, "GetTracksCommand"> {
public:
    explicit GetTracksCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<std::vector<Track>>> run() override
    {
        LogService::i("Running GetTracksCommand");
        return facade().getTracks(progressCallback());
    }
};

} // namespace tandrel
