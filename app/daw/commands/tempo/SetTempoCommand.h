/*
 * Sets the tempo through the DAWFacade from a double and an absolute flag, both fixed at
 * construction and recorded side by side in arguments().
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SetTempoCommand final : public BasicCommand<void, CommandType::setTempo, "SetTempoCommand"> {
public:
    SetTempoCommand(std::shared_ptr<DAWFacade> facade, double tempo, bool absolute)
        : NamedCommand(std::move(facade))
        , tempo(tempo)
        , absolute(absolute)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"tempo", tempo}, {"absolute", absolute}};
    }

    const double tempo;
    const bool absolute;

protected:
    // The pair is forwarded unchanged, so how tempo is read when absolute is false is up to
    // facade().setTempo.
    QCoro::Task<CommandResult<void>> run() override { return facade().setTempo(tempo, absolute, progressCallback()); }
};

} // namespace tandrel
