#pragma once

#include "daw/commands/DAWFacade.h"
#include "daw/commands/NamedCommand.h"

#include <optional>
#include <vector>

namespace tandrel {

// Adds a click track unless an aux track with "click" in its name is already there.
class CreateClickTrackCommand final
    : public BasicCommand<void, CommandType::createClickTrack, "CreateClickTrackCommand"> {
public:
    explicit CreateClickTrackCommand(std::shared_ptr<DAWFacade> facade)
        : NamedCommand(std::move(facade))
    {
    }

    // The session's tracks as preRun found them; absent when they could not be read.
    const std::optional<std::vector<Track>>& tracks() const { return m_tracks; }

protected:
    QCoro::Task<void> preRun() override;
    bool shouldRun() override;
    QCoro::Task<CommandResult<void>> run() override;

private:
    std::optional<std::vector<Track>> m_tracks;
};

} // namespace tandrel
