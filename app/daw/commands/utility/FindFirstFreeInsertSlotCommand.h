/*
 * A query command that asks the facade for the first free insert slot on a named track, optionally
 * within one insert group; the factory builds it from a track operation's name, type and
 * insertGroup. arguments reports the same inputs as JSON, and run forwards them with the progress
 * callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

class FindFirstFreeInsertSlotCommand final
    : public BasicCommand<Insert, CommandType::findFirstFreeInsertSlot, "FindFirstFreeInsertSlotCommand"> {
public:
    FindFirstFreeInsertSlotCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType,
                                   std::optional<std::string> insertGroup = std::nullopt)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , trackType(trackType)
        , insertGroup(std::move(insertGroup))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        Json args{{"trackName", trackName}, {"trackType", nameOf(trackType)}};
        // An absent group leaves the key out of the JSON rather than writing null.
        if (insertGroup)
            args["insertGroup"] = *insertGroup;
        return args;
    }

    // Public and const: set once by the constructor and read by both arguments and run.
    const std::string trackName;
    const TrackType trackType;
    const std::optional<std::string> insertGroup;

protected:
    QCoro::Task<CommandResult<Insert>> run() override
    {
        LogService::i("Running FindFirstFreeInsertSlotCommand");
        return facade().findFirstFreeInsertSlot(trackName, trackType, insertGroup, progressCallback());
    }
};

} // namespace tandrel
