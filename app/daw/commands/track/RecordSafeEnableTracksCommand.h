/*
 * Turns record-safe on or off for a list of tracks through the facade. Unlike the record-enable
 * command, it passes the full name list and gives no track type.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class RecordSafeEnableTracksCommand final
    : public BasicCommand<void, CommandType::recordSafeEnableTracks, "RecordSafeEnableTracksCommand"> {
public:
    RecordSafeEnableTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames,
                                  bool recordSafe)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , recordSafe(recordSafe)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // An empty list is reported and forwarded as is. No check is made here, so what happens in
        // that case is left to the facade.
        return Json{{"trackNames", trackNames}, {"recordSafe", recordSafe}};
    }

    const std::vector<std::string> trackNames;
    const bool recordSafe;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().recordSafeEnableTracks(trackNames, recordSafe, progressCallback());
    }
};

} // namespace tandrel
