/*
 * preRun runs a nested GetTracksCommand on the same facade and keeps the tracks it returns. run()
 * then passes those tracks, together with the track name, the type and the preset file, to the
 * facade.
 */
#include "LoadTrackPresetCommand.h"

#include "daw/commands/CommandArguments.h"
#include "daw/commands/track/GetTracksCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

LoadTrackPresetCommand::LoadTrackPresetCommand(std::shared_ptr<DAWFacade> facade, std::string trackName,
                                               TrackType trackType, std::string presetFile)
    : NamedCommand(std::move(facade))
    , trackName(std::move(trackName))
    , trackType(trackType)
    , presetFile(std::move(presetFile))
{
}

Json LoadTrackPresetCommand::arguments() const
{
    return Json{
        {"trackName", trackName}, {"trackType", command_arguments::nameOf(trackType)}, {"presetFile", presetFile}};
}

QCoro::Task<void> LoadTrackPresetCommand::preRun()
{
    GetTracksCommand query(facadePtr());
    auto result = co_await query.execute();
    // On failure the error is logged, with the text null when no message was given. m_tracks then
    // keeps what it held before, which is empty on a fresh command.
    if (!result.isSuccess()) {
        LogService::e("Failed to retrieve tracks: " + result.error().value_or("null"));
        co_return;
    }
    // A success that carries no value stores an empty list.
    m_tracks = result.result().value_or(std::vector<Track>{});
}

QCoro::Task<CommandResult<void>> LoadTrackPresetCommand::run()
{
    LogService::i("Executing LoadTrackPresetCommand for track " + trackName + ". Data: " + presetFile);
    return facade().loadTrackPreset(trackName, trackType, presetFile, m_tracks, progressCallback());
}

} // namespace tandrel
