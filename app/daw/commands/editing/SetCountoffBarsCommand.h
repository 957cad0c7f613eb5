/*
 * Sets the count-off length in bars through the DAWFacade from a 64-bit integer fixed at
 * construction.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetCountoffBarsCommand final : public BasicCommand<void, CommandType::setCountoffBars, "SetCountoffBarsCommand"> {
public:
    SetCountoffBarsCommand(std::shared_ptr<DAWFacade> facade, std::int64_t countoffBars)
        : NamedCommand(std::move(facade))
        , countoffBars(countoffBars)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The count is written as a JSON number under countoffBars; no range check happens here,
        // so 0 or negative values reach the facade as given.
        return Json{{"countoffBars", countoffBars}};
    }

    const std::int64_t countoffBars;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().setCountoffBars(countoffBars, progressCallback());
    }
};

} // namespace tandrel
