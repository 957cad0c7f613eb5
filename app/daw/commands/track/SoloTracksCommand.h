/*
 * Solos or unsolos a list of tracks through the facade in one call. The names and the solo flag
 * are fixed at construction and reported under trackNames and solo.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class SoloTracksCommand final : public BasicCommand<void, CommandType::soloTracks, "SoloTracksCommand"> {
public:
    SoloTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool solo)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , solo(solo)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"solo", solo}};
    }

    const std::vector<std::string> trackNames;
    const bool solo;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        // The whole list is forwarded unchecked, and the facade's result is returned as is.
        return facade().soloTracks(trackNames, solo, progressCallback());
    }
};

} // namespace tandrel
