/*
 * Switches the DAW's edit mode to the EditMode given at construction, through the DAWFacade.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetEditModeCommand final : public BasicCommand<void, CommandType::setEditMode, "SetEditModeCommand"> {
public:
    SetEditModeCommand(std::shared_ptr<DAWFacade> facade, EditMode editMode)
        : NamedCommand(std::move(facade))
        , editMode(editMode)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The enum is serialized with nameOf, so arguments() holds its name as text, while run()
        // passes the enum value itself.
        return Json{{"editMode", nameOf(editMode)}};
    }

    const EditMode editMode;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().setEditMode(editMode, progressCallback()); }
};

} // namespace tandrel
