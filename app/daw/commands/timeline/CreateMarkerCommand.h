/*
 * Creates a named marker through the DAWFacade at startPosition, with an optional endPosition; all
 * three are const and set at construction, and run() forwards them unchanged with the progress
 * callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class CreateMarkerCommand final : public BasicCommand<void, CommandType::createMarker, "CreateMarkerCommand"> {
public:
    CreateMarkerCommand(std::shared_ptr<DAWFacade> facade, std::string name, TimelineLocation startPosition,
                        std::optional<TimelineLocation> endPosition = std::nullopt)
        : NamedCommand(std::move(facade))
        , name(std::move(name))
        , startPosition(std::move(startPosition))
        , endPosition(std::move(endPosition))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Both positions use TimelineLocation::toJson(); a missing endPosition is still written,
        // as JSON null, so the key is always present.
        return Json{{"name", name},
                    {"startPosition", startPosition.toJson()},
                    {"endPosition", endPosition ? endPosition->toJson() : Json(nullptr)}};
    }

    const std::string name;
    const TimelineLocation startPosition;
    const std::optional<TimelineLocation> endPosition;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().createMarker(name, startPosition, endPosition, progressCallback());
    }
};

} // namespace tandrel
