#pragma once

#include "daw/integration/InsertionOrderedMap.h"
#include "daw/values/Track.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

// Which core tracks we added own which effect (aux) tracks, so that replacing a core track's
// preset or deleting it also removes the effect tracks nothing else uses. One per process,
// in memory only, keyed by the DAW's track ids. Runs on the event loop only: no lock.
//
// Kept by every operation: an effect track stays in auxTracks while at least one core track
// lists it; when the last one lets go, it leaves the registry and is handed back for deletion.
class TracksDatabase {
public:
    using IdSet = std::vector<std::string>; // insertion-ordered, no duplicates

    static TracksDatabase& instance();

    TracksDatabase(const TracksDatabase&) = delete;
    TracksDatabase& operator=(const TracksDatabase&) = delete;

    std::vector<Track> allCoreTracks() const;

    // The tracks of `after` whose id is not in `before`: the first instrument or audio track is
    // the core track (a blank one with an empty id when there is none), the others its effects.
    std::pair<Track, std::vector<Track>> trackAddedByYox(const std::vector<Track>& before,
                                                         const std::vector<Track>& after);

    // Registers a new core track with its new effect tracks and the already-registered effect
    // tracks of the given names. A core track without an id is not registered.
    void addNewCoreTrack(const Track& coreTrack, const std::vector<Track>& newAuxTracks,
                         const std::vector<std::string>& existingAuxTrackNames);
    // Re-registers a core track after a preset change; returns the effect tracks that no core
    // track uses any more (the caller deletes them in the DAW).
    std::vector<Track> updateCoreTrack(const Track& coreTrack, const std::vector<Track>& newAuxTracks,
                                       const std::vector<std::string>& existingAuxTrackNames);
    // Forgets a core track; returns the effect tracks that no core track uses any more.
    std::vector<Track> deleteCoreTrack(const std::string& trackId);
    // Forgets a track that vanished from the session; effect tracks it leaves unused are
    // dropped from the registry without being deleted.
    void unregisterTrack(const std::string& trackId);

    // Two info lines naming the registered core and effect tracks.
    void printMaps(const std::string& label) const;

    const InsertionOrderedMap<std::string, Track>& coreTracks() const { return m_coreTracks; }
    const InsertionOrderedMap<std::string, Track>& auxTracks() const { return m_auxTracks; }
    const InsertionOrderedMap<std::string, IdSet>& coreToAux() const { return m_coreToAux; }
    const InsertionOrderedMap<std::string, IdSet>& auxToCore() const { return m_auxToCore; }

    // Tests start from an empty registry.
    void clearForTesting();

private:
    TracksDatabase() = default;

    std::vector<Track> registeredAuxTracksNamed(const std::vector<std::string>& names) const;
    void attachAux(const std::string& auxId, const std::string& coreId);
    // Drops `coreId` from the effect track's users; returns the track when that was the last.
    std::optional<Track> releaseAux(const std::string& auxId, const std::string& coreId);

    InsertionOrderedMap<std::string, Track> m_coreTracks;
    InsertionOrderedMap<std::string, Track> m_auxTracks;
    InsertionOrderedMap<std::string, IdSet> m_coreToAux;
    InsertionOrderedMap<std::string, IdSet> m_auxToCore;
};

} // namespace tandrel
