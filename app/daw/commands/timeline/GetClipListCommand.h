/*
 * Lists clips from the DAWFacade as a vector of Clip, with optional limit and offset set at
 * construction and passed as given to getClipList.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetClipListCommand final
    : public BasicCommand<std::vector<Clip>, CommandType::getClipList, "GetClipListCommand"> {
public:
    explicit GetClipListCommand(std::shared_ptr<DAWFacade> facade, std::optional<std::int64_t> limit = std::nullopt,
                                std::optional<std::int64_t> offset = std::nullopt)
        : NamedCommand(std::move(facade))
        , limit(std::move(limit))
        , offset(std::move(offset))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // An empty object is returned, so limit and offset are not recorded here even when set;
        // they reach only the facade call in run().
        return Json::object();
    }

    const std::optional<std::int64_t> limit;
    const std::optional<std::int64_t> offset;

protected:
    QCoro::Task<CommandResult<std::vector<Clip>>> run() override
    {
        return facade().getClipList(limit, offset, progressCallback());
    }
};

} // namespace tandrel
