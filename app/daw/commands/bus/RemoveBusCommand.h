/*
 * Removes a bus from a track by passing its four stored arguments to DAWFacade::removeBus.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class RemoveBusCommand final : public BasicCommand<void, CommandType::removeBus, "RemoveBusCommand"> {
public:
    RemoveBusCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                     std::int64_t position, std::int64_t busNumber)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , position(position)
        , busNumber(busNumber)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Reports the fields under their member names, with trackType written as its name through
        // nameOf.
        return Json{{"trackName", trackName},
                    {"trackType", nameOf(trackType)},
                    {"position", position},
                    {"busNumber", busNumber}};
    }

    // The fields are const and set only by the constructor, so arguments() and run() always
    // describe the same call.
    const std::string trackName;
    const TrackType trackType;
    const std::int64_t position;
    const std::int64_t busNumber;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Returns the facade's task directly and passes the command's progress callback through.
        return facade().removeBus(trackName, trackType, position, busNumber, progressCallback());
    }
};

} // namespace tandrel
