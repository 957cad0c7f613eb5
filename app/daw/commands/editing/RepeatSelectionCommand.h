#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include <cstdint>

namespace tandrel {

// Repeats the selection; track and edit selection are linked first so the repeat covers the
// selected tracks.
class RepeatSelectionCommand final : public BasicCommand<void, CommandType::repeatSelection, "RepeatSelectionCommand"> {
public:
    RepeatSelectionCommand(std::shared_ptr<DAWFacade> facade, std::int64_t count)
        : NamedCommand(std::move(facade))
        , count(count)
    {
    }

    Json arguments() const override { return Json{{"count", count}}; }

    const std::int64_t count;

protected:
    QCoro::Task<void> preRun() override;
    QCoro::Task<CommandResult<void>> run() override;
};

} // namespace tandrel
