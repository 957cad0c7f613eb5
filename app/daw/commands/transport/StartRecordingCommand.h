/*
 * The start-recording command on the TransportCommand base; its shouldRun and run, defined in the
 * .cpp, both use the transport state that preRun read.
 */
#pragma once

#include "daw/commands/NamedCommand.h"
#include "daw/commands/transport/TransportCommand.h"

namespace tandrel {

class StartRecordingCommand final
    : public NamedCommand<CommandType::startRecording, "StartRecordingCommand", TransportCommand> {
public:
    explicit StartRecordingCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    bool shouldRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
