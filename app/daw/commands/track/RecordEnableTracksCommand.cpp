/*
 * run() hands the facade only the first stored track name, together with the track type and the
 * record flag. arguments() still reports the whole name list.
 */
#include "RecordEnableTracksCommand.h"

#include "daw/commands/CommandArguments.h"

namespace tandrel {

RecordEnableTracksCommand::RecordEnableTracksCommand(std::shared_ptr<DAWFacade> facade,
                                                     std::vector<std::string> trackNames, TrackType trackType,
                                                     bool recordEnable)
    : NamedCommand(std::move(facade))
    , trackNames(std::move(trackNames))
    , trackType(trackType)
    , recordEnable(recordEnable)
{
}

Json RecordEnableTracksCommand::arguments() const
{
    return Json{{"trackNames", trackNames},
                {"trackType", command_arguments::nameOf(trackType)},
                {"recordEnable", recordEnable}};
}

QCoro::Task<CommandResult<void>> RecordEnableTracksCommand::run()
{
    // Checked first because front() on an empty vector is undefined. The failure is wrapped by
    // readyResult so that run() still returns a task.
    if (trackNames.empty())
        return command_arguments::readyResult(CommandResult<void>::failure("No track name given"));
    return facade().recordEnableTracks(trackNames.front(), trackType, recordEnable, progressCallback());
}

} // namespace tandrel
