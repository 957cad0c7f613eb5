/*
 * Selects or deselects a list of tracks by name through the facade. The names and the select flag
 * are fixed at construction and forwarded with the progress callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SelectTracksByNameCommand final
    : public BasicCommand<void, CommandType::selectTracksByName, "SelectTracksByNameCommand"> {
public:
    SelectTracksByNameCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool select)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , select(select)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // For example, two names with select false give trackNames as a two-element array and
        // select as false.
        return Json{{"trackNames", trackNames}, {"select", select}};
    }

    const std::vector<std::string> trackNames;
    const bool select;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().selectTracksByName(trackNames, select, progressCallback());
    }
};

} // namespace tandrel
