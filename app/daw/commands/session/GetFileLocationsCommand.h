/*
 * Lists file locations from the DAWFacade, optionally filtered by type and paged by limit and
 * offset; all three are optional and fixed at construction.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class GetFileLocationsCommand final
    : public BasicCommand<std::vector<FileLocation>, CommandType::getFileLocations, "GetFileLocationsCommand"> {
public:
    explicit GetFileLocationsCommand(std::shared_ptr<DAWFacade> facade,
                                     std::optional<std::vector<FileLocationTypeFilter>> filters = std::nullopt,
                                     std::optional<std::int64_t> pageLimit = std::nullopt,
                                     std::optional<std::int64_t> pageOffset = std::nullopt)
        : NamedCommand(std::move(facade))
        , filters(std::move(filters))
        , pageLimit(std::move(pageLimit))
        , pageOffset(std::move(pageOffset))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // Absent optionals are left out of the object instead of written as null; for example
        // filters A and B, pageLimit 50 and no pageOffset give a filters array of the two names
        // plus pageLimit 50 only.
        Json args = Json::object();
        // A present but empty filter vector still produces an empty filters array.
        if (filters) {
            Json names = Json::array();
            for (auto filter : *filters)
                names.push_back(nameOf(filter));
            args["filters"] = std::move(names);
        }
        if (pageLimit)
            args["pageLimit"] = *pageLimit;
        if (pageOffset)
            args["pageOffset"] = *pageOffset;
        return args;
    }

    const std::optional<std::vector<FileLocationTypeFilter>> filters;
    const std::optional<std::int64_t> pageLimit;
    const std::optional<std::int64_t> pageOffset;

protected:
    QCoro::Task<CommandResult<std::vector<FileLocation>>> run() override
    {
        // The optionals go to the facade unchanged, so what nullopt means for paging is decided by
        // the facade.
        return facade().getFileLocations(filters, pageLimit, pageOffset, progressCallback());
    }
};

} // namespace tandrel
