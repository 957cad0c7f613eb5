/*
 * The stop-playback command on the TransportCommand base; the .cpp defines shouldRun, which reads
 * the transport state, and run, which calls the facade.
 */
#pragma once

#include "daw/commands/NamedCommand.h"
#include "daw/commands/transport/TransportCommand.h"

namespace tandrel {

class StopPlaybackCommand final
    : public NamedCommand<CommandType::stopPlayback, "StopPlaybackCommand", TransportCommand> {
public:
    explicit StopPlaybackCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    bool shouldRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
