/*
 * Sets a track's pan through the facade from a list of pan values and an absolute flag. All
 * inputs, including the track type, are stored const and passed to the facade unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTrackPanCommand final : public BasicCommand<void, CommandType::setTrackPan, "SetTrackPanCommand"> {
public:
    SetTrackPanCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                       std::vector<double> pan, bool absolute)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , pan(std::move(pan))
        , absolute(absolute)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // pan goes out as a JSON array; for example, the values -0.5 and 0.5 give two numbers in
        // that order. Its length is not checked here.
        return Json{{"trackName", trackName}, {"trackType", nameOf(trackType)}, {"pan", pan}, {"absolute", absolute}};
    }

    const std::string trackName;
    const TrackType trackType;
    const std::vector<double> pan;
    const bool absolute;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setTrackPan(trackName, trackType, pan, absolute, progressCallback());
    }
};

} // namespace tandrel
