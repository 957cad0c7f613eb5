/*
 * preRun selects every track of the session by name, and run() then asks the facade to select the
 * song from start to end.
 */
#include "SelectSongStartToEndCommand.h"

#include "daw/commands/utility/DAWUtils.h"

#include "core/log/LogService.h"

namespace tandrel {

QCoro::Task<void> SelectSongStartToEndCommand::preRun()
{
    const auto tracks = co_await DAWUtils::getTracks(facadePtr());
    // A failed read or zero tracks only logs an error and stops preRun. Because preRun returns no
    // value, neither case becomes the command's result here.
    if (!tracks) {
        LogService::e("❌ Failed to get tracks");
        co_return;
    }
    if (tracks->empty()) {
        LogService::e("❌ No tracks found");
        co_return;
    }
    std::vector<std::string> names;
    names.reserve(tracks->size());
    for (const auto& track : *tracks)
        names.push_back(track.name);
    co_await DAWUtils::selectTracksByName(facadePtr(), std::move(names));
}

QCoro::Task<CommandResult<void>> SelectSongStartToEndCommand::run()
{
    return facade().selectSongStartToEnd(progressCallback());
}

} // namespace tandrel
