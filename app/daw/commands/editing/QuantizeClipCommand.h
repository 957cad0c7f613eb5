/*
 * Quantizes the clip named clipName with the settings in a ClipQuantizeOptions value, both fixed
 * at construction and passed unchanged to facade().quantizeClip by run().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class QuantizeClipCommand final : public BasicCommand<void, CommandType::quantizeClip, "QuantizeClipCommand"> {
public:
    QuantizeClipCommand(std::shared_ptr<DAWFacade> facade, std::string clipName, ClipQuantizeOptions quantizeOptions)
        : NamedCommand(std::move(facade))
        , clipName(std::move(clipName))
        , quantizeOptions(std::move(quantizeOptions))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The options are nested as their own toJson() object under quantizeOptions, while
        // clipName stays a plain string.
        return Json{{"clipName", clipName}, {"quantizeOptions", quantizeOptions.toJson()}};
    }

    const std::string clipName;
    const ClipQuantizeOptions quantizeOptions;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().quantizeClip(clipName, quantizeOptions, progressCallback());
    }
};

} // namespace tandrel
