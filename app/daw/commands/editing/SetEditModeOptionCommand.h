/*
 * Sets one EditModeOption on or off through the DAWFacade; option and value are fixed at
 * construction and forwarded as a pair by run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetEditModeOptionCommand final
    : public BasicCommand<void, CommandType::setEditModeOption, "SetEditModeOptionCommand"> {
public:
    SetEditModeOptionCommand(std::shared_ptr<DAWFacade> facade, EditModeOption option, bool value)
        : NamedCommand(std::move(facade))
        , option(option)
        , value(value)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // option is written as its nameOf text and value as a JSON boolean.
        return Json{{"option", nameOf(option)}, {"value", value}};
    }

    const EditModeOption option;
    const bool value;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setEditModeOption(option, value, progressCallback());
    }
};

} // namespace tandrel
