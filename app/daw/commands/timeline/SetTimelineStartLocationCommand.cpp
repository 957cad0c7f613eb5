/*
 * run() moves the timeline start through the facade. postRun() then sets the main counter through
 * DAWUtils to match the kind of the stored location.
 */
#include "SetTimelineStartLocationCommand.h"

#include "daw/commands/utility/DAWUtils.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> SetTimelineStartLocationCommand::run()
{
    return facade().setTimelineStartLocation(location, progressCallback());
}

QCoro::Task<void> SetTimelineStartLocationCommand::postRun()
{
    // Samples is the fallback. barsBeats and minutesSeconds each map to themselves, and any other
    // location type leaves the counter in samples.
    TimelineLocationType counter = TimelineLocationType::samples;
    if (location.type() == TimelineLocationType::barsBeats)
        counter = TimelineLocationType::barsBeats;
    else if (location.type() == TimelineLocationType::minutesSeconds)
        counter = TimelineLocationType::minutesSeconds;
    // The counter is a convenience: its outcome never changes the command's.
    co_await DAWUtils::setMainCounterFormat(facadePtr(), counter);
}

} // namespace tandrel
