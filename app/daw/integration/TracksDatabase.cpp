/*
 * Keeps four insertion-ordered maps in step: core tracks by id, aux tracks by id, the aux ids each
 * core uses, and for each aux id the core ids that use it. addNewCoreTrack and updateCoreTrack
 * store tracks and link them through attachAux. updateCoreTrack, deleteCoreTrack and
 * unregisterTrack remove links. releaseAux drops an aux track only when its user list becomes
 * empty, and hands it back so the caller can delete it in the DAW. trackAddedByYox touches no map:
 * it only compares two track lists to find what an insert created.
 */
#include "TracksDatabase.h"

#include "daw/integration/TrackNameList.h"

#include "core/log/LogService.h"

#include <algorithm>

namespace tandrel {

namespace {

// Linear search, since IdSet is a small vector; addId relies on it to keep lists free of
// duplicates.
bool containsId(const TracksDatabase::IdSet& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Appends only when absent, so linking the same pair twice leaves one entry at its first position.
void addId(TracksDatabase::IdSet& ids, const std::string& id)
{
    if (!containsId(ids, id))
        ids.push_back(id);
}

// Erase-remove: drops every copy of id; an absent id leaves the list unchanged.
void removeId(TracksDatabase::IdSet& ids, const std::string& id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// Copies the tracks in the map's insertion order.
std::vector<Track> valuesOf(const InsertionOrderedMap<std::string, Track>& map)
{
    std::vector<Track> tracks;
    for (const auto& [id, track] : map.entries())
        tracks.push_back(track);
    return tracks;
}

// Returned when no core track was found; its id is empty, which makes addNewCoreTrack and
// updateCoreTrack log and return without storing anything.
Track blankTrack()
{
    return Track{.type = TrackType::instrument};
}

} // namespace

TracksDatabase& TracksDatabase::instance()
{
    // A function-local static, built on the first call and shared by every later caller for the
    // rest of the process.
    static TracksDatabase database;
    return database;
}

std::vector<Track> TracksDatabase::allCoreTracks() const
{
    return valuesOf(m_coreTracks);
}

std::pair<Track, std::vector<Track>> TracksDatabase::trackAddedByYox(const std::vector<Track>& before,
                                                                     const std::vector<Track>& after)
{
    std::vector<Track> added;
    // Each track of after is looked up by id in before. Example: before ids {1,2} and after
    // {1,2,3,4}, with 3 an aux and 4 an instrument, give added [3,4], core 4 and aux [3].
    for (const auto& track : after) {
        const bool existed = std::any_of(before.begin(), before.end(),
                                         [&track](const Track& old) { return old.id == track.id; });
        if (!existed)
            added.push_back(track);
    }
    if (added.empty())
        return {blankTrack(), {}};

    // The first instrument or audio track in after's order becomes the core; any later one ends up
    // among the aux tracks.
    const auto core = std::find_if(added.begin(), added.end(), [](const Track& track) {
        return track.type == TrackType::instrument || track.type == TrackType::audio;
    });
    const Track coreTrack = core == added.end() ? blankTrack() : *core;
    std::vector<Track> auxTracks;
    // When no core was found, the blank core's id is empty, so every added track with a non-empty
    // id is returned as aux.
    for (const auto& track : added)
        if (track.id != coreTrack.id)
            auxTracks.push_back(track);
    printMaps("Track added by Yox: core " + coreTrack.name + ", aux " + joinedTrackNames(auxTracks));
    return {coreTrack, auxTracks};
}

std::vector<Track> TracksDatabase::registeredAuxTracksNamed(const std::vector<std::string>& names) const
{
    std::vector<Track> tracks;
    for (const auto& name : names) {
        // For each name, takes the first registered aux track with that name in insertion order. A
        // name with no match is skipped, and a repeated name yields the same track twice.
        const auto& entries = m_auxTracks.entries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&name](const auto& entry) { return entry.second.name == name; });
        if (found != entries.end())
            tracks.push_back(found->second);
    }
    return tracks;
}

void TracksDatabase::attachAux(const std::string& auxId, const std::string& coreId)
{
    // Records only the aux-to-core side; callers write m_coreToAux themselves.
    addId(m_auxToCore[auxId], coreId);
}

std::optional<Track> TracksDatabase::releaseAux(const std::string& auxId, const std::string& coreId)
{
    // Example: aux a used by [c1, c2]. Releasing it for c1 leaves [c2] and returns nothing.
    // Releasing it then for c2 empties the list, so a is erased from both maps and returned.
    if (auto* users = m_auxToCore.find(auxId)) {
        removeId(*users, coreId);
        if (!users->empty())
            return std::nullopt;
    }
    // Also reached when the aux has no user list at all; the track, if registered, is then
    // released straight away.
    m_auxToCore.erase(auxId);
    std::optional<Track> released;
    if (const auto* track = m_auxTracks.find(auxId))
        released = *track;
    m_auxTracks.erase(auxId);
    return released;
}

void TracksDatabase::addNewCoreTrack(const Track& coreTrack, const std::vector<Track>& newAuxTracks,
                                     const std::vector<std::string>& existingAuxTrackNames)
{
    // Without an id the track cannot be told apart from any other: nothing is recorded for it.
    if (coreTrack.id.empty()) {
        LogService::d("No core track with an ID to register");
        return;
    }
    // New aux tracks come first, then the named registered ones. A kept track that is also among
    // the new ones is listed once, because addId skips duplicates.
    auto auxTracks = newAuxTracks;
    for (auto& kept : registeredAuxTracksNamed(existingAuxTrackNames))
        auxTracks.push_back(std::move(kept));

    // set replaces any entry already under this id, and the aux list below replaces the old one.
    m_coreTracks.set(coreTrack.id, coreTrack);
    IdSet auxIds;
    for (const auto& aux : auxTracks)
        addId(auxIds, aux.id);
    m_coreToAux.set(coreTrack.id, auxIds);
    for (const auto& aux : auxTracks) {
        m_auxTracks.set(aux.id, aux);
        attachAux(aux.id, coreTrack.id);
    }
    printMaps("Added core " + coreTrack.name + " with " + std::to_string(auxTracks.size()) + " aux tracks");
}

std::vector<Track> TracksDatabase::updateCoreTrack(const Track& coreTrack, const std::vector<Track>& newAuxTracks,
                                                   const std::vector<std::string>& existingAuxTrackNames)
{
    if (coreTrack.id.empty()) {
        LogService::d("No core track with an ID to register");
        return {};
    }
    // Taken before set below overwrites the list; these ids are the candidates for release.
    const IdSet oldIds = m_coreToAux.find(coreTrack.id) ? *m_coreToAux.find(coreTrack.id) : IdSet{};
    m_coreTracks.set(coreTrack.id, coreTrack);

    const auto keptAuxTracks = registeredAuxTracksNamed(existingAuxTrackNames);
    IdSet newIds;
    for (const auto& aux : newAuxTracks)
        addId(newIds, aux.id);
    for (const auto& aux : keptAuxTracks)
        addId(newIds, aux.id);
    m_coreToAux.set(coreTrack.id, newIds);

    // Every new link is made before any release, so an aux that stays in newIds is never released
    // in between.
    for (const auto& aux : newAuxTracks) {
        m_auxTracks.set(aux.id, aux);
        attachAux(aux.id, coreTrack.id);
    }
    for (const auto& aux : keptAuxTracks)
        attachAux(aux.id, coreTrack.id);

    std::vector<Track> unused;
    // Only ids missing from the new list are released, and each comes back only if this core was
    // its last user. Example: old {a,b}, new aux [c] and kept names resolving to [a] give newIds
    // {c,a}; b is released and returned if no other core lists it.
    for (const auto& oldId : oldIds) {
        if (containsId(newIds, oldId))
            continue;
        if (auto released = releaseAux(oldId, coreTrack.id))
            unused.push_back(std::move(*released));
    }
    printMaps("Updated core " + coreTrack.name);
    return unused;
}

std::vector<Track> TracksDatabase::deleteCoreTrack(const std::string& trackId)
{
    // Matches the stored track's id rather than the key; the key found is the one erased from the
    // maps.
    const auto& entries = m_coreTracks.entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&trackId](const auto& entry) { return entry.second.id == trackId; });
    if (found == entries.end()) {
        LogService::w("Core track with ID '" + trackId + "' not found.");
        return {};
    }
    // The key and name are copied because the entry they come from is erased below.
    const auto key = found->first;
    const auto name = found->second.name;
    const IdSet auxIds = m_coreToAux.find(key) ? *m_coreToAux.find(key) : IdSet{};
    m_coreToAux.erase(key);
    m_coreTracks.erase(key);

    std::vector<Track> unused;
    // Same release rule as in updateCoreTrack: an aux still listed by another core stays
    // registered.
    for (const auto& auxId : auxIds)
        if (auto released = releaseAux(auxId, key))
            unused.push_back(std::move(*released));
    printMaps("Deleted core \"" + name + "\" by ID");
    return unused;
}

void TracksDatabase::unregisterTrack(const std::string& trackId)
{
    // Checked by key. The aux tracks a deleted core leaves unused are released by deleteCoreTrack,
    // but the list it returns is not used here.
    if (m_coreTracks.contains(trackId)) {
        deleteCoreTrack(trackId);
    } else {
        // For an aux track: forgotten outright, and removed from every core's list whatever cores
        // still used it.
        m_auxTracks.erase(trackId);
        m_auxToCore.erase(trackId);
        m_coreToAux.updateValues([&trackId](const std::string&, IdSet& auxIds) { removeId(auxIds, trackId); });
    }
    printMaps("Unregistered track " + trackId);
}

void TracksDatabase::printMaps(const std::string& label) const
{
    // Builds both full name lists on every call, so each registry change logs every registered
    // track.
    LogService::i(label + ": Core tracks: " + joinedTrackNames(valuesOf(m_coreTracks)));
    LogService::i(label + ": Aux tracks: " + joinedTrackNames(valuesOf(m_auxTracks)));
}

void TracksDatabase::clearForTesting()
{
    m_coreTracks.clear();
    m_auxTracks.clear();
    m_coreToAux.clear();
    m_auxToCore.clear();
}

} // namespace tandrel
