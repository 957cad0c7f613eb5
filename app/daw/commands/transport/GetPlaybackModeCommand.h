/*
 * A query command with no arguments: run passes the progress callback to the facade's
 * getPlaybackMode and returns that task unchanged, whose value is a list of playback modes rather
 * than one.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetPlaybackModeCommand final
    : public BasicCommand<std::vector<PlaybackMode>, CommandType::getPlaybackMode, "GetPlaybackModeCommand"> {
public:
    explicit GetPlaybackModeCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<CommandResult<std::vector<PlaybackMode>>> run() override
    {
        return facade().getPlaybackMode(progressCallback());
    }
};

} // namespace tandrel
