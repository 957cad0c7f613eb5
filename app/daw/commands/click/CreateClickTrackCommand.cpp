#include "CreateClickTrackCommand.h"

#include "daw/commands/utility/DAWUtils.h"
#include "daw/values/TextMatching.h"

#include <algorithm>

namespace tandrel {

QCoro::Task<void> CreateClickTrackCommand::preRun()
{
    m_tracks = co_await DAWUtils::getTracks(facadePtr());
}

bool CreateClickTrackCommand::shouldRun()
{
    // Tracks that cannot be read do not stop it: better a second click than none.
    if (!m_tracks)
        return true;
    return std::none_of(m_tracks->begin(), m_tracks->end(), [](const Track& track) {
        return track.type == TrackType::aux && asciiLower(track.name).find("click") != std::string::npos;
    });
}

QCoro::Task<CommandResult<void>> CreateClickTrackCommand::run()
{
    return facade().createClickTrack(progressCallback());
}

} // namespace tandrel
