/*
 * Starts playback unless the transport already plays at normal or half speed; shouldRun decides
 * from the state preRun read, and run then asks the facade to start.
 */
#include "StartPlaybackCommand.h"

#include "daw/commands/DAWFacade.h"

#include "core/log/LogService.h"

namespace tandrel {

bool StartPlaybackCommand::shouldRun()
{
    if (!TransportCommand::shouldRun())
        return false;
    // The base check has already returned false when no state was read, so the optional holds a
    // value here.
    const auto state = *transportState();
    if (!(state == TransportState::playing || state == TransportState::playingHalfSpeed))
        return true;
    LogService::d("StartPlaybackCommand: Already playing (state: " + stateName() + ")");
    return false;
}

QCoro::Task<CommandResult<void>> StartPlaybackCommand::run()
{
    return facade().startPlayback(progressCallback());
}

} // namespace tandrel
