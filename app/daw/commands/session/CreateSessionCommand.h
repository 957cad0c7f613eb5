/*
 * Creates a new session through the DAWFacade from a CreateSessionParams value held const.
 * arguments() flattens five of its fields into one object, and run() logs and then passes the
 * whole params value on.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class CreateSessionCommand final : public BasicCommand<void, CommandType::createSession, "CreateSessionCommand"> {
public:
    CreateSessionCommand(std::shared_ptr<DAWFacade> facade, CreateSessionParams params)
        : NamedCommand(std::move(facade))
        , params(std::move(params))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Name and location are copied as strings, while fileType, sampleRate and bitDepth are
        // rendered with textOf rather than nameOf.
        return Json{{"sessionName", params.sessionName},
                    {"sessionLocation", params.sessionLocation},
                    {"fileType", textOf(params.fileType)},
                    {"sampleRate", textOf(params.sampleRate)},
                    {"bitDepth", textOf(params.bitDepth)}};
    }

    const CreateSessionParams params;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        LogService::i("Running CreateSessionCommand");
        return facade().createSession(params, progressCallback());
    }
};

} // namespace tandrel
