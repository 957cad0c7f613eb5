/*
 * Sets the level of a bus on a track by passing its five stored arguments to
 * DAWFacade::setBusLevel.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetBusLevelCommand final : public BasicCommand<void, CommandType::setBusLevel, "SetBusLevelCommand"> {
public:
    SetBusLevelCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                       std::int64_t position, std::int64_t busNumber, double level)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , position(position)
        , busNumber(busNumber)
        , level(level)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Uses the same field names and trackType text as RemoveBusCommand, plus level.
        return Json{{"trackName", trackName},
                    {"trackType", nameOf(trackType)},
                    {"position", position},
                    {"busNumber", busNumber},
                    {"level", level}};
    }

    // The fields are const and set only by the constructor, so arguments() and run() always agree.
    const std::string trackName;
    const TrackType trackType;
    const std::int64_t position;
    const std::int64_t busNumber;
    // Passed through as given; no range is checked here.
    const double level;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Returns the facade's task directly, passing the command's progress callback through.
        return facade().setBusLevel(trackName, trackType, position, busNumber, level, progressCallback());
    }
};

} // namespace tandrel
