/*
 * The stop-recording command on the TransportCommand base, constructed from the facade alone;
 * shouldRun and run are defined in the .cpp, the first reading the transport state.
 */
#pragma once

#include "daw/commands/NamedCommand.h"
#include "daw/commands/transport/TransportCommand.h"

namespace tandrel {

class StopRecordingCommand final
    : public NamedCommand<CommandType::stopRecording, "StopRecordingCommand", TransportCommand> {
public:
    explicit StopRecordingCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    bool shouldRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
