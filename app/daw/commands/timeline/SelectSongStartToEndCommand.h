#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

// Selects the whole song; every track is selected first so the selection covers them all.
class SelectSongStartToEndCommand final
    : public BasicCommand<void, CommandType::selectSongStartToEnd, "SelectSongStartToEndCommand"> {
public:
    explicit SelectSongStartToEndCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

protected:
    QCoro::Task<void> preRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
