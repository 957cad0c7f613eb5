#pragma once

#include "daw/commands/NamedCommand.h"

#include "core/json/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace tandrel {

class DAWFacade;

// Deletes tracks by name, and with each core track the effect tracks that no other core track
// in TracksDatabase uses. Success carries {"results": [...]}, one map per name; a name given
// twice is deleted once. Without any name the command fails with "No track name given".
class DeleteTracksCommand final : public BasicCommand<Json, CommandType::deleteTracksCommand, "DeleteTracksCommand"> {
public:
    DeleteTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames);

    Json arguments() const override { return Json{{"trackNames", trackNames}}; }

    const std::vector<std::string> trackNames;

protected:
    QCoro::Task<CommandResult<Json>> run() override;
};

} // namespace tandrel
