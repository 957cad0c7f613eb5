/*
 * Sets a named track's volume through the facade from one number and an absolute flag. The track
 * type is reported by name, and all inputs are forwarded without checks or conversion.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTrackVolumeCommand final : public BasicCommand<void, CommandType::setTrackVolume, "SetTrackVolumeCommand"> {
public:
    SetTrackVolumeCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType, double volume,
                          bool absolute)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , volume(volume)
        , absolute(absolute)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{
            {"trackName", trackName}, {"trackType", nameOf(trackType)}, {"volume", volume}, {"absolute", absolute}};
    }

    const std::string trackName;
    const TrackType trackType;
    // Passed to the facade as given. No range is enforced here, so any double, negative or not,
    // reaches the facade.
    const double volume;
    const bool absolute;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setTrackVolume(trackName, trackType, volume, absolute, progressCallback());
    }
};

} // namespace tandrel
