#pragma once

#include "daw/commands/LegacyCompositeCommand.h"
#include "daw/commands/NamedCommand.h"
#include "daw/values/Track.h"

#include "core/json/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// The composite a track preset request becomes. Around its children it reads the session's
// tracks, so that after a successful run it can record in TracksDatabase which effect tracks
// belong to the core track, and delete effect tracks that an old preset leaves unused.
class TrackPresetCommand final
    : public NamedCommand<CommandType::trackPresetCommand, "TrackPresetCommand", LegacyCompositeCommand> {
public:
    // `existingTrack`: the session track being given a new preset (absent when a new track is
    // created, or when none of that name existed). `existingAuxTrackNames`: effect tracks that
    // were already in the session and therefore not created again. `arguments`: the request.
    // `missingPreset`: why the core preset could not be loaded; the run then fails with it once
    // the other steps are done.
    TrackPresetCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::unique_ptr<CommandBase>> commands,
                       std::optional<Track> existingTrack, std::vector<std::string> existingAuxTrackNames,
                       Json arguments, std::optional<std::string> missingPreset = std::nullopt);

    Json arguments() const override { return m_arguments; }

    const std::optional<Track>& existingTrack() const { return m_existingTrack; }
    const std::vector<std::string>& existingAuxTrackNames() const { return m_existingAuxTrackNames; }
    const std::vector<Track>& tracksBefore() const { return m_tracksBefore; }
    const std::vector<Track>& tracksAfter() const { return m_tracksAfter; }
    const std::optional<std::string>& missingPreset() const { return m_missingPreset; }

protected:
    // Raise StateError when the session's tracks cannot be read.
    QCoro::Task<void> preRun() override;
    QCoro::Task<void> postRun() override;
    QCoro::Task<CommandResult<void>> run() override;
    // An arm step right after a preset load arms the track the preset went into: with a track of
    // the requested name already there, the DAW names the new one "Name (2)" and the preset goes
    // to that one, so the requested name would arm the older track.
    QCoro::Task<void> beforeChild(std::size_t index) override;

private:
    std::optional<Track> m_existingTrack;
    std::vector<std::string> m_existingAuxTrackNames;
    Json m_arguments;
    std::optional<std::string> m_missingPreset;
    std::vector<Track> m_tracksBefore;
    std::vector<Track> m_tracksAfter;
};

} // namespace tandrel
