/*
 * Freezes or unfreezes a list of tracks through the facade. The names and the frozen flag are
 * stored const, reported under trackNames and frozen, and passed with the progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTracksFrozenCommand final : public BasicCommand<void, CommandType::setTracksFrozen, "SetTracksFrozenCommand"> {
public:
    SetTracksFrozenCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool frozen)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , frozen(frozen)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"frozen", frozen}};
    }

    const std::vector<std::string> trackNames;
    const bool frozen;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // The facade's result is returned unchanged, so a failure there is the command's failure.
        return facade().setTracksFrozen(trackNames, frozen, progressCallback());
    }
};

} // namespace tandrel
