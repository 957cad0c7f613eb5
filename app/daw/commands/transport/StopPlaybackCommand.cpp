/*
 * Stops playback only when the transport plays at normal or half speed; any other state, recording
 * included, makes shouldRun refuse with a debug line naming the state.
 */
#include "StopPlaybackCommand.h"

#include "daw/commands/DAWFacade.h"

#include "core/log/LogService.h"

namespace tandrel {

bool StopPlaybackCommand::shouldRun()
{
    if (!TransportCommand::shouldRun())
        return false;
    const auto state = *transportState();
    if (state == TransportState::playing || state == TransportState::playingHalfSpeed)
        return true;
    LogService::d("StopPlaybackCommand: Not currently playing (state: " + stateName() + ")");
    return false;
}

QCoro::Task<CommandResult<void>> StopPlaybackCommand::run()
{
    return facade().stopPlayback(progressCallback());
}

} // namespace tandrel
