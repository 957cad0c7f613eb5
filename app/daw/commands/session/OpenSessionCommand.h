/*
 * Opens the session at sessionPath through the DAWFacade. The path is stored const at
 * construction, recorded under sessionPath by arguments(), and passed as given to
 * facade().openSession; no check of the path happens here.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class OpenSessionCommand final : public BasicCommand<void, CommandType::openSession, "OpenSessionCommand"> {
public:
    OpenSessionCommand(std::shared_ptr<DAWFacade> facade, std::string sessionPath)
        : NamedCommand(std::move(facade))
        , sessionPath(std::move(sessionPath))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"sessionPath", sessionPath}};
    }

    const std::string sessionPath;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().openSession(sessionPath, progressCallback()); }
};

} // namespace tandrel
