/*
 * Mutes or unmutes a list of tracks through the facade in one call. The names and the mute flag
 * are stored at construction, reported under trackNames and mute, and forwarded with the progress
 * callback.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class MuteTracksCommand final : public BasicCommand<void, CommandType::muteTracks, "MuteTracksCommand"> {
public:
    MuteTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames, bool mute)
        : NamedCommand(std::move(facade))
        , trackNames(std::move(trackNames))
        , mute(mute)
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackNames", trackNames}, {"mute", mute}};
    }

    // The whole list goes to the facade, including an empty one; nothing is filtered here.
    const std::vector<std::string> trackNames;
    const bool mute;

protected:
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().muteTracks(trackNames, mute, progressCallback());
    }
};

} // namespace tandrel
