/*
 * Selects the EditTool given at construction through the DAWFacade.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetEditToolCommand final : public BasicCommand<void, CommandType::setEditTool, "SetEditToolCommand"> {
public:
    SetEditToolCommand(std::shared_ptr<DAWFacade> facade, EditTool editTool)
        : NamedCommand(std::move(facade))
        , editTool(editTool)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // arguments() records the tool by its nameOf text, whereas run() hands the enum value
        // itself to facade().setEditTool along with the progress callback.
        return Json{{"editTool", nameOf(editTool)}};
    }

    const EditTool editTool;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().setEditTool(editTool, progressCallback()); }
};

} // namespace tandrel
