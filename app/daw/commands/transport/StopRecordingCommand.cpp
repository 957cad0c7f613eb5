/*
 * Stops recording only when the transport records at normal or half speed; in any other state
 * shouldRun refuses with a debug line naming the state.
 */
#include "StopRecordingCommand.h"

#include "daw/commands/DAWFacade.h"

#include "core/log/LogService.h"

namespace tandrel {

bool StopRecordingCommand::shouldRun()
{
    if (!TransportCommand::shouldRun())
        return false;
    const auto state = *transportState();
    if (state == TransportState::recording || state == TransportState::recordingHalfSpeed)
        return true;
    LogService::d("StopRecordingCommand: Not currently recording (state: " + stateName() + ")");
    return false;
}

QCoro::Task<CommandResult<void>> StopRecordingCommand::run()
{
    return facade().stopRecording(progressCallback());
}

} // namespace tandrel
