#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include <string>
#include <vector>

namespace tandrel {

// Arms (or disarms) a track for recording. The DAW takes one track: the first name is used.
class RecordEnableTracksCommand final
    : public BasicCommand<void, CommandType::recordEnableTracks, "RecordEnableTracksCommand"> {
public:
    RecordEnableTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames,
                              TrackType trackType, bool recordEnable);

    Json arguments() const override;

    const std::vector<std::string> trackNames;
    const TrackType trackType;
    const bool recordEnable;

protected:
    // With no names at all this is a failure "No track name given"; the facade is not called.
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
