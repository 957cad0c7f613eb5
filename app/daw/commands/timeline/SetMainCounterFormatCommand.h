/*
 * Switches the main counter to a given location type through the facade. The type is fixed at
 * construction, reported by name under the key type, and forwarded with the progress callback in
 * run(). The facade's result is returned unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetMainCounterFormatCommand final
    : public BasicCommand<void, CommandType::setMainCounterFormat, "SetMainCounterFormatCommand"> {
public:
    SetMainCounterFormatCommand(std::shared_ptr<DAWFacade> facade, TimelineLocationType type)
        : NamedCommand(std::move(facade))
        , type(type)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"type", nameOf(type)}};
    }

    const TimelineLocationType type;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().setMainCounterFormat(type, progressCallback()); }
};

} // namespace tandrel
