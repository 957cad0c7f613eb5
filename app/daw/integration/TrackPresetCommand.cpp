#include "TrackPresetCommand.h"

#include "daw/commands/utility/DAWUtils.h"
#include "daw/integration/AuxTrackDeletion.h"
#include "daw/integration/TrackNameList.h"
#include "daw/integration/TracksDatabase.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

namespace tandrel {

namespace {

QCoro::Task<std::vector<Track>> sessionTracksOrThrow(std::shared_ptr<DAWFacade> facade)
{
    auto tracks = co_await DAWUtils::getTracks(std::move(facade));
    if (!tracks)
        throw StateError("Failed to get tracks");
    co_return std::move(*tracks);
}

} // namespace

TrackPresetCommand::TrackPresetCommand(std::shared_ptr<DAWFacade> facade,
                                       std::vector<std::unique_ptr<CommandBase>> commands,
                                       std::optional<Track> existingTrack,
                                       std::vector<std::string> existingAuxTrackNames, Json arguments)
    : NamedCommand(std::move(facade), std::move(commands))
    , m_existingTrack(std::move(existingTrack))
    , m_existingAuxTrackNames(std::move(existingAuxTrackNames))
    , m_arguments(std::move(arguments))
{
}

QCoro::Task<void> TrackPresetCommand::preRun()
{
    m_tracksBefore = co_await sessionTracksOrThrow(facadePtr());
}

QCoro::Task<void> TrackPresetCommand::postRun()
{
    m_tracksAfter = co_await sessionTracksOrThrow(facadePtr());
    auto& registry = TracksDatabase::instance();
    const auto [coreTrack, newAuxTracks] = registry.trackAddedByYox(m_tracksBefore, m_tracksAfter);
    if (!m_existingTrack) {
        registry.addNewCoreTrack(coreTrack, newAuxTracks, m_existingAuxTrackNames);
        co_return;
    }
    auto unused = registry.updateCoreTrack(*m_existingTrack, newAuxTracks, m_existingAuxTrackNames);
    LogService::d("Deleted aux tracks: " + joinedTrackNames(unused));
    co_await deleteAuxTracks(facadePtr(), std::move(unused), m_tracksAfter, progressCallback());
}

} // namespace tandrel
