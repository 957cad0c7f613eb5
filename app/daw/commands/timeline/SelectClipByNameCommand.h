/*
 * Selects a clip by its name through the facade. The name is stored const at construction,
 * reported under the key clipName by arguments(), and passed with the progress callback to the
 * facade in run(), so both always see the same name.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SelectClipByNameCommand final
    : public BasicCommand<void, CommandType::selectClipByName, "SelectClipByNameCommand"> {
public:
    SelectClipByNameCommand(std::shared_ptr<DAWFacade> facade, std::string clipName)
        : NamedCommand(std::move(facade))
        , clipName(std::move(clipName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"clipName", clipName}};
    }

    const std::string clipName;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().selectClipByName(clipName, progressCallback()); }
};

} // namespace tandrel
