/*
 * Creates a playlist named playlistName on the track trackName through the DAWFacade. The two
 * strings are fixed at construction and appear in arguments() under their own names.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class CreatePlaylistCommand final : public BasicCommand<void, CommandType::createPlaylist, "CreatePlaylistCommand"> {
public:
    CreatePlaylistCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, std::string playlistName)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , playlistName(std::move(playlistName))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        return Json{{"trackName", trackName}, {"playlistName", playlistName}};
    }

    const std::string trackName;
    const std::string playlistName;

protected:
    // Returns the facade's task without awaiting it, so the result comes straight from
    // createPlaylist.
    QCoro::Task<CommandResult<void>> run() override
    {
        return facade().createPlaylist(trackName, playlistName, progressCallback());
    }
};

} // namespace tandrel
