/*
 * Creates a new track through the facade from a name, a track type, a format and a timebase, all
 * fixed at construction. arguments() and the log line in run() both render the three enums through
 * textOf.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class CreateTrackCommand final : public BasicCommand<void, CommandType::createTrack, "CreateTrackCommand"> {
public:
    CreateTrackCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                       TrackFormat format, Timebase timebase)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , format(format)
        , timebase(timebase)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The enums are rendered with textOf here, while most other commands in this document
        // report enums through nameOf.
        return Json{{"trackName", trackName},
                    {"trackType", textOf(trackType)},
                    {"format", textOf(format)},
                    {"timebase", textOf(timebase)}};
    }

    const std::string trackName;
    const TrackType trackType;
    const TrackFormat format;
    const Timebase timebase;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        using namespace command_arguments;
        // The log line joins the name, then the type, format and timebase texts, separated by
        // commas in that order, before the facade call.
        LogService::i("Executing CreateTrackCommand for " + trackName + ", " + textOf(trackType) + ", " + textOf(format)
                      + ", " + textOf(timebase));
        return facade().createTrack(trackName, trackType, format, timebase, progressCallback());
    }
};

} // namespace tandrel
