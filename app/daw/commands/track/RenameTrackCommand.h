/*
 * Renames a track from its current name to a new one through the facade. Both names are stored
 * const and reported under currentName and newName.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class RenameTrackCommand final : public BasicCommand<void, CommandType::renameTrack, "RenameTrackCommand"> {
public:
    RenameTrackCommand(std::shared_ptr<DAWFacade> facade, std::string currentName, std::string newName)
        : NamedCommand(std::move(facade))
        , currentName(std::move(currentName))
        , newName(std::move(newName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"currentName", currentName}, {"newName", newName}};
    }

    const std::string currentName;
    const std::string newName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Both names are sent unchanged. This command does not check that the current name exists
        // or that the new name differs from it.
        return facade().renameTrack(currentName, newName, progressCallback());
    }
};

} // namespace tandrel
