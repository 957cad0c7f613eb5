/*
 * Zooms the timeline in along one dimension by a number of steps through the facade. run() logs an
 * info line, then forwards the dimension, the steps and the progress callback, returning the
 * facade's result.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class ZoomInTimelineCommand final : public BasicCommand<void, CommandType::zoomInTimeline, "ZoomInTimelineCommand"> {
public:
    ZoomInTimelineCommand(std::shared_ptr<DAWFacade> facade, ZoomDimension dimension, std::int64_t steps)
        : NamedCommand(std::move(facade))
        , dimension(dimension)
        , steps(steps)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The dimension goes out by name. steps goes out as a JSON integer exactly as given; the
        // command does not check its sign or size.
        return Json{{"dimension", nameOf(dimension)}, {"steps", steps}};
    }

    const ZoomDimension dimension;
    const std::int64_t steps;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running ZoomInTimelineCommand");
        return facade().zoomInTimeline(dimension, steps, progressCallback());
    }
};

} // namespace tandrel
