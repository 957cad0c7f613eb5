/*
 * Bounces one named track with the given parameters through the facade and returns the facade's
 * string result unchanged.
 */
#pragma once

#include "daw/commands/CommandArguments.h"
#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

namespace tandrel {

class BounceTrackCommand final : public BasicCommand<std::string, CommandType::bounceTrack, "BounceTrackCommand"> {
public:
    BounceTrackCommand(std::shared_ptr<DAWFacade> facade, std::string trackName, TrackBounceParams params)
        : NamedCommand(std::move(facade))
        , trackName(std::move(trackName))
        , params(std::move(params))
    {
    }

    Json arguments() const override
    {
        using namespace command_arguments;
        // The params JSON entries are copied to the top level beside trackName instead of being
        // nested. Because they are assigned after trackName, a params key with that same name
        // would replace it.
        Json args{{"trackName", trackName}};
        const Json paramsJson = params.toJson();
        for (const auto& [key, value] : paramsJson.items())
            args[key] = value;
        return args;
    }

    const std::string trackName;
    const TrackBounceParams params;

protected:
    QCoro::Task<CommandResult<std::string>> run() override
    {
        return facade().bounceTrack(trackName, params, progressCallback());
    }
};

} // namespace tandrel
