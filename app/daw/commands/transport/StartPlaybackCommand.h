/*
 * The start-playback command, built on TransportCommand so that its shouldRun can consult the
 * transport state read in preRun; only the facade is needed to construct it.
 */
#pragma once

#include "daw/commands/NamedCommand.h"
#include "daw/commands/transport/TransportCommand.h"

namespace tandrel {

class StartPlaybackCommand final
    : public NamedCommand<CommandType::startPlayback, "StartPlaybackCommand", TransportCommand> {
public:
    explicit StartPlaybackCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    bool shouldRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
