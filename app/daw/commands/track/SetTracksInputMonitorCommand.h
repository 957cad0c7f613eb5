/*
 * Turns input monitoring on or off for a list of tracks through the facade. The names and the
 * enabled flag are stored const and reported under trackNames and enabled.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTracksInputMonitorCommand final
    : public BasicCommand<void, CommandType::setTracksInputMonitor, "SetTracksInputMonitorCommand"> {
public:
    SetTracksInputMonitorCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool enabled)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , enabled(enabled)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"enabled", enabled}};
    }

    const std::vector<std::string> trackNames;
    const bool enabled;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // All names go in one call with the progress callback; the list is not checked or filtered
        // here.
        return facade().setTracksInputMonitor(trackNames, enabled, progressCallback());
    }
};

} // namespace tandrel
