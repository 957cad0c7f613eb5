/*
 * Exports the mix through the DAWFacade using an ExportMixParameters value moved in at
 * construction and kept const.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class ExportMixCommand final : public BasicCommand<void, CommandType::exportMix, "ExportMixCommand"> {
public:
    ExportMixCommand(std::shared_ptr<DAWFacade> facade, ExportMixParameters parameters)
        : NamedCommand(std::move(facade))
        , parameters(std::move(parameters))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The parameters' own toJson() is returned as the whole argument object, so its keys are
        // set by ExportMixParameters, not here.
        return parameters.toJson();
    }

    const ExportMixParameters parameters;

protected:
    QCoro::Task<CommandResult<void>> run() override { return facade().exportMix(parameters, progressCallback()); }
};

} // namespace tandrel
