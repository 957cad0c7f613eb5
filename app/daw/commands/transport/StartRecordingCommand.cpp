/*
 * Starts recording unless the transport already records at normal or half speed; run also hands
 * the state it read to the facade's startRecording, which the playback commands do not.
 */
#include "StartRecordingCommand.h"

#include "daw/commands/DAWFacade.h"

#include "core/log/LogService.h"

namespace tandrel {

bool StartRecordingCommand::shouldRun()
{
    if (!TransportCommand::shouldRun())
        return false;
    const auto state = *transportState();
    if (!(state == TransportState::recording || state == TransportState::recordingHalfSpeed))
        return true;
    LogService::d("StartRecordingCommand: Already recording (state: " + stateName() + ")");
    return false;
}

QCoro::Task<CommandResult<void>> StartRecordingCommand::run()
{
    return facade().startRecording(*transportState(), progressCallback());
}

} // namespace tandrel
