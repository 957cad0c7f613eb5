/*
 * Wraps a track preset's steps. The session's tracks are read before and after the children run,
 * and the difference goes to TracksDatabase. An arm step that follows a load is retargeted to the
 * track that actually received the preset. A missing core preset turns an otherwise successful run
 * into a failure.
 */
#include "TrackPresetCommand.h"

#include "daw/commands/track/LoadTrackPresetCommand.h"
#include "daw/commands/track/RecordEnableTracksCommand.h"
#include "daw/commands/utility/DAWUtils.h"
#include "daw/integration/AuxTrackDeletion.h"
#include "daw/integration/PresetTargetTrack.h"
#include "daw/integration/TrackNameList.h"
#include "daw/integration/TracksDatabase.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

namespace tandrel {

namespace {

// Turns an empty result from getTracks into StateError, so preRun and postRun fail instead of
// working with an empty list.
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
                                       std::vector<std::string> existingAuxTrackNames, Json arguments,
                                       std::optional<std::string> missingPreset)
    : NamedCommand(std::move(facade), std::move(commands))
    , m_existingTrack(std::move(existingTrack))
    , m_existingAuxTrackNames(std::move(existingAuxTrackNames))
    , m_arguments(std::move(arguments))
    , m_missingPreset(std::move(missingPreset))
{
}

QCoro::Task<CommandResult<void>> TrackPresetCommand::run()
{
    auto result = co_await LegacyCompositeCommand::run();
    // A child's failure is returned unchanged; the missing preset is reported only when every
    // other step succeeded.
    if (!result.isSuccess() || !m_missingPreset)
        co_return result;
    LogService::e(*m_missingPreset);
    co_return CommandResult<void>::failure(*m_missingPreset);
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
    // With no existing track, the added track is recorded as a new core track; otherwise the core
    // track's record is updated, and the aux tracks that updateCoreTrack returns are deleted from
    // the session.
    if (!m_existingTrack) {
        registry.addNewCoreTrack(coreTrack, newAuxTracks, m_existingAuxTrackNames);
        co_return;
    }
    auto unused = registry.updateCoreTrack(*m_existingTrack, newAuxTracks, m_existingAuxTrackNames);
    LogService::d("Deleted aux tracks: " + joinedTrackNames(unused));
    co_await deleteAuxTracks(facadePtr(), std::move(unused), m_tracksAfter, progressCallback());
}

QCoro::Task<void> TrackPresetCommand::beforeChild(std::size_t index)
{
    auto& children = mutableCommands();
    if (index == 0)
        co_return;
    const auto* arm = dynamic_cast<const RecordEnableTracksCommand*>(children[index].get());
    const auto* load = dynamic_cast<const LoadTrackPresetCommand*>(children[index - 1].get());
    // Only a single-track arm placed directly after a load of the same name is retargeted; index 0
    // has no predecessor and returned above.
    if (!arm || !load || arm->trackNames.size() != 1 || arm->trackNames.front() != load->trackName)
        co_return;
    // The load step was given the track list it chose its track from.
    auto target = presetTargetTrack(load->trackName, load->tracks());
    // Example: with "Piano" and "Piano (2)" in the load step's list, the target is "Piano (2)",
    // and the arm step is replaced by one with the same type and enable flag.
    if (target == arm->trackNames.front())
        co_return;
    LogService::d("Arming " + target + ", the track that received the preset for " + load->trackName);
    children[index] = std::make_unique<RecordEnableTracksCommand>(facadePtr(), std::vector<std::string>{std::move(target)},
                                                                  arm->trackType, arm->recordEnable);
}

} // namespace tandrel
