#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include <string>
#include <vector>

namespace tandrel {

// Loads a track preset file onto a track; the session's tracks are read first and handed along.
class LoadTrackPresetCommand final : public BasicCommand<void, CommandType::loadTrackPreset, "LoadTrackPresetCommand"> {
public:
    LoadTrackPresetCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                           std::string presetFile);

    Json arguments() const override;

    const std::string trackName;
    const TrackType trackType;
    const std::string presetFile;

    // Filled by preRun; stays empty when the tracks could not be read.
    const std::vector<Track>& tracks() const { return m_tracks; }

protected:
    QCoro::Task<void> preRun() override;
    QCoro::Task<CommandResult<void>> run() override;

private:
    std::vector<Track> m_tracks;
};

} // namespace tandrel
