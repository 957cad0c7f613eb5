#include "DeleteTracksCommand.h"

#include "daw/commands/DAWFacade.h"
#include "daw/commands/utility/DAWUtils.h"
#include "daw/integration/AuxTrackDeletion.h"
#include "daw/integration/TrackNameList.h"
#include "daw/integration/TracksDatabase.h"

#include "core/log/LogService.h"

#include <algorithm>

namespace tandrel {

namespace {

Json optionalText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

// How one name's outcome is reported; track deletion has no value, so "result" is null.
Json resultMap(const CommandResult<void>& result)
{
    return Json{
        {"success", result.isSuccess()},
        {"result", nullptr},
        {"error", optionalText(result.error())},
        {"userErrorMessage", optionalText(result.userError())},
        {"sysErrorMessage", optionalText(result.error())},
    };
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : ", ") + parts[i];
    return text;
}

// The names in their first-given order, each once.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& names)
{
    std::vector<std::string> unique;
    for (const auto& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(name);
    return unique;
}

} // namespace

DeleteTracksCommand::DeleteTracksCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames)
    : NamedCommand(std::move(facade))
    , trackNames(std::move(trackNames))
{
}

QCoro::Task<CommandResult<Json>> DeleteTracksCommand::run()
{
    // Asked to delete nothing, the command did nothing: not a success the caller could report.
    if (trackNames.empty())
        co_return CommandResult<Json>::failure("No track name given");
    // A name given twice is one track: its second lookup would find the deleted track in the
    // list read here, and its failure would fail the whole.
    const auto names = withoutRepeats(trackNames);

    const auto sessionTracks = co_await DAWUtils::getTracks(facadePtr());
    // Without the session's tracks no name can be checked: that is a failure, not "nothing to do".
    if (!sessionTracks)
        co_return CommandResult<Json>::failure("Failed to get tracks");

    auto& registry = TracksDatabase::instance();
    std::vector<Track> zombies;
    for (const auto& core : registry.allCoreTracks()) {
        const bool inSession = std::any_of(sessionTracks->begin(), sessionTracks->end(),
                                           [&core](const Track& track) { return track.id == core.id; });
        if (!inSession)
            zombies.push_back(core);
    }
    if (!zombies.empty()) {
        LogService::d("Found zombie tracks: " + joinedTrackNames(zombies));
        for (const auto& zombie : zombies)
            registry.unregisterTrack(zombie.id);
    }

    LogService::d("Executing DeleteTracksCommand for track " + joined(names));

    std::vector<CommandResult<void>> results;
    for (const auto& name : names) {
        const auto track = std::find_if(sessionTracks->begin(), sessionTracks->end(),
                                        [&name](const Track& candidate) { return candidate.name == name; });
        if (track == sessionTracks->end()) {
            LogService::e("Failed to get track ID for " + name);
            co_return CommandResult<Json>::failure("Failed to get track ID");
        }
        auto result = co_await facade().deleteTracks(name, progressCallback());
        // The registry follows the DAW: a core track that is still there stays registered.
        if (result.isSuccess()) {
            auto unused = registry.deleteCoreTrack(track->id);
            LogService::d("Deleted aux tracks: " + joinedTrackNames(unused));
            co_await deleteAuxTracks(facadePtr(), std::move(unused), *sessionTracks, progressCallback());
        }
        results.push_back(std::move(result));
    }

    const bool allSucceeded
        = std::all_of(results.begin(), results.end(), [](const auto& result) { return result.isSuccess(); });
    if (allSucceeded) {
        Json maps = Json::array();
        for (const auto& result : results)
            maps.push_back(resultMap(result));
        co_return CommandResult<Json>::success(Json{{"results", std::move(maps)}});
    }
    std::string errors;
    for (std::size_t i = 0; i < results.size(); ++i)
        errors += (i == 0 ? "" : ",") + results[i].error().value_or("null");
    co_return CommandResult<Json>::failure(errors);
}

} // namespace tandrel
