/*
 * Saves the session under a new name through the DAWFacade, using sessionSaveAsName fixed at
 * construction and listed under the same key in arguments().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class SaveSessionAsCommand final : public BasicCommand<void, CommandType::saveSessionAs, "SaveSessionAsCommand"> {
public:
    SaveSessionAsCommand(std::shared_ptr<DAWFacade> facade, std::string sessionSaveAsName)
        : NamedCommand(std::move(facade))
        , sessionSaveAsName(std::move(sessionSaveAsName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"sessionSaveAsName", sessionSaveAsName}};
    }

    const std::string sessionSaveAsName;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // Logged at call time, before the save task exists; run() returns that task without
        // awaiting it, so the log does not mean the save succeeded.
        LogService::i("Running SaveSessionAsCommand");
        return facade().saveSessionAs(sessionSaveAsName, progressCallback());
    }
};

} // namespace tandrel
