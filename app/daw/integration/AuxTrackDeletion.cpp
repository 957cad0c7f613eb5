/*
 * Deletes effect tracks in the given order: each is matched against the session list by id, and
 * the facade is asked to delete the matched track under its current name, each delete awaited
 * before the next begins. Nothing is returned; the outcome appears only in the log.
 */
#include "AuxTrackDeletion.h"

#include "daw/commands/DAWFacade.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <algorithm>

namespace tandrel {

QCoro::Task<void> deleteAuxTracks(std::shared_ptr<DAWFacade> facade, std::vector<Track> auxTracks,
                                  std::vector<Track> sessionTracks, ProgressCallback onProgress)
{
    for (const auto& aux : auxTracks) {
        const auto current = std::find_if(sessionTracks.begin(), sessionTracks.end(),
                                          [&aux](const Track& track) { return track.id == aux.id; });
        // An empty id is skipped even when a session track also has an empty id, since such a
        // match would not identify the track.
        if (aux.id.empty() || current == sessionTracks.end()) {
            LogService::d("Aux track " + aux.name + " is no longer in the session");
            continue;
        }
        const auto name = current->name;
        std::optional<std::string> failure;
        try {
            // One name per call, with the caller's progress callback passed on; a failed result
            // and an exception are both caught, so the loop always goes on.
            const auto result = co_await facade->deleteTracks(name, onProgress);
            if (!result.isSuccess())
                failure = result.error().value_or("null");
        } catch (...) {
            // The core track is already done; one effect track must not undo that outcome.
            failure = errorText(std::current_exception());
        }
        if (failure)
            LogService::e("Failed to delete aux track: " + name);
    }
}

} // namespace tandrel
