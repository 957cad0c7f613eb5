/*
 * Shows or hides a list of tracks through the facade. The names and the shown flag are stored
 * const at construction, reported under trackNames and shown, and passed with the progress
 * callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTracksShownCommand final : public BasicCommand<void, CommandType::setTracksShown, "SetTracksShownCommand"> {
public:
    SetTracksShownCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool shown)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , shown(shown)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"shown", shown}};
    }

    const std::vector<std::string> trackNames;
    const bool shown;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // All names go in one call, and the facade's result becomes the command's result
        // unchanged.
        return facade().setTracksShown(trackNames, shown, progressCallback());
    }
};

} // namespace tandrel
