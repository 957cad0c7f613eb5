/*
 * Holds the simulated session's tracks and clips in two vectors tied together by track ids, plus a
 * list of selected clip ids that the editing operations read and replace. Changes that Undo should
 * take back go through undoable, or follow recordUndoPoint. Both push a Snapshot of the tracks,
 * the clips, the selection and the attached marker list onto a bounded undo deque. Undo and redo
 * then move snapshots between the two deques. Every id comes from one counter that undo and redo
 * do not roll back, so an id is not handed out twice until reset. Refused requests throw
 * SessionError carrying the host's error type.
 */
#include "TrackModel.h"

#include "SessionModel.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <unordered_set>
#include <utility>

namespace tandrel::dawsim {

namespace {

// toJson writes out at most this many clips in full, while clip_count still reports the total.
constexpr std::size_t kClipsInState = 200;

// Every bad-argument case in this file ends here with PT_InvalidParameter. Being noreturn lets
// track() call it on a path that returns nothing.
[[noreturn]] void refuse(const std::string& message)
{
    throw SessionError("PT_InvalidParameter", message);
}

// Length is counted in bytes, not characters; `what` only starts the message.
void checkName(std::string_view name, std::string_view what)
{
    if (name.empty())
        refuse(std::string(what) + " must not be empty");
    if (name.size() > TrackModel::maxNameLength)
        refuse(std::string(what) + " is longer than " + std::to_string(TrackModel::maxNameLength) + " bytes");
    if (name.find('\0') != std::string_view::npos)
        refuse(std::string(what) + " holds a NUL character");
}

bool contains(const std::vector<std::string>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Turns a linear search per clip into a hash lookup when every clip is scanned against the
// selection.
std::unordered_set<std::string> asSet(const std::vector<std::string>& list)
{
    return {list.begin(), list.end()};
}

// An empty slot becomes JSON null, so the inserts array keeps one entry per slot and an entry's
// position is its slot.
Json insertJson(const SimInsert& insert)
{
    if (insert.empty())
        return nullptr;
    return {{"plugin", insert.plugin}, {"path", insert.pluginPath}, {"preset", insert.preset}};
}

} // namespace

// Also sets the id counter back to 1, the monitor path to its default and the marker pointer to
// null, so attachMarkers must be called again afterwards.
void TrackModel::reset()
{
    *this = TrackModel{};
}

// The markers pointer is dropped so that edits or undo on the copy cannot write into the live
// session's marker list.
TrackModel TrackModel::withoutHistory() const
{
    TrackModel copy = *this;
    copy.m_clipboard.clear();
    copy.m_undo.clear();
    copy.m_redo.clear();
    copy.m_markers = nullptr;
    return copy;
}

// ---- tracks ----

const SimTrack* TrackModel::findTrack(std::string_view name) const
{
    // Exact, case-sensitive match. The pointer goes stale on any later addition to or removal from
    // m_tracks.
    const auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [name](const SimTrack& t) { return t.name == name; });
    return it == m_tracks.end() ? nullptr : &*it;
}

const SimTrack* TrackModel::findTrackById(std::string_view id) const
{
    const auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [id](const SimTrack& t) { return t.id == id; });
    return it == m_tracks.end() ? nullptr : &*it;
}

SimTrack& TrackModel::track(std::string_view name)
{
    const auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [name](const SimTrack& t) { return t.name == name; });
    if (it == m_tracks.end())
        refuse("Track not found: " + std::string(name));
    return *it;
}

// With "Bass" and "Bass (2)" taken, "Bass" yields "Bass (3)". The loop ends because only finitely
// many names are taken.
std::string TrackModel::uniqueName(std::string_view name) const
{
    // The views point into m_tracks' names, which nothing changes while this set is in use.
    std::unordered_set<std::string_view> taken;
    for (const auto& t : m_tracks)
        taken.insert(t.name);
    if (!taken.contains(name))
        return std::string(name);
    for (std::size_t n = 2;; ++n) {
        auto candidate = std::string(name) + " (" + std::to_string(n) + ")";
        if (!taken.contains(candidate))
            return candidate;
    }
}

SimTrack& TrackModel::addTrack(SimTrack track)
{
    // Checked first, so a full session refuses even a badly named track with PT_LimitReached.
    if (m_tracks.size() >= maxTracks)
        throw SessionError("PT_LimitReached", "The session already has " + std::to_string(maxTracks) + " tracks");
    checkName(track.name, "Track name");
    // The suffix can push a name over the limit: a 254-byte name taken twice becomes 258 bytes
    // with " (2)", hence the second length check.
    track.name = uniqueName(track.name);
    if (track.name.size() > maxNameLength)
        refuse("Track name is longer than " + std::to_string(maxNameLength) + " bytes");
    // Any id the caller set is overwritten.
    track.id = newId("track");
    // A new track without playlists gets one, named after its final (possibly suffixed) name and
    // made current.
    if (track.playlists.empty()) {
        track.playlists.push_back(track.name);
        track.playlist = track.name;
    }
    m_tracks.push_back(std::move(track));
    return m_tracks.back();
}

void TrackModel::renameTrack(std::string_view currentName, const std::string& newName)
{
    // The new name is checked before the lookup, so an empty name is reported even when the track
    // is missing.
    checkName(newName, "New track name");
    SimTrack& renamed = track(currentName);
    // Keeping the same name is a no-op; otherwise findTrack would find the track itself and
    // refuse.
    if (newName == renamed.name)
        return;
    if (findTrack(newName))
        refuse("A track named " + newName + " already exists");
    renamed.name = newName;
}

void TrackModel::removeTrack(std::string_view name)
{
    const SimTrack& removed = track(name);
    // The id is copied because `removed` refers into m_tracks, which the last erase_if changes.
    const std::string id = removed.id;
    for (auto& other : m_tracks)
        if (other.parentFolderId == id)
            other.parentFolderId.clear();
    // Dropping the track's clips can leave selected ids that name no clip, so the selection is
    // pruned to the clips that remain. Clipboard copies keep their track id; paste clears it.
    std::erase_if(m_clips, [&id](const SimClip& clip) { return clip.trackId == id; });
    std::unordered_set<std::string> remaining;
    for (const auto& clip : m_clips)
        remaining.insert(clip.id);
    std::erase_if(m_selectedClipIds, [&remaining](const std::string& clipId) { return !remaining.contains(clipId); });
    std::erase_if(m_tracks, [&id](const SimTrack& t) { return t.id == id; });
}

void TrackModel::selectTracks(const std::vector<std::string>& names, std::string_view mode)
{
    // All names are checked before any selection changes, so one bad name leaves every track as it
    // was. A bad name is reported ahead of a bad mode.
    std::vector<std::string> missing;
    for (const auto& name : names)
        if (!findTrack(name))
            missing.push_back(name);
    if (!missing.empty()) {
        std::string list;
        for (const auto& name : missing)
            list += (list.empty() ? "" : ", ") + name;
        refuse("Tracks not found: " + list);
    }
    if (mode != "SM_Replace" && mode != "SM_Add" && mode != "SM_Subtract" && mode != "SM_Toggle")
        refuse("Unknown selection mode: " + std::string(mode));
    // Tracks not named are deselected by SM_Replace and kept as they are by the other modes. With
    // A selected and names {A, B}, SM_Toggle leaves only B selected.
    for (auto& t : m_tracks) {
        const bool named = contains(names, t.name);
        if (mode == "SM_Replace")
            t.selected = named;
        else if (mode == "SM_Add")
            t.selected = t.selected || named;
        else if (mode == "SM_Subtract")
            t.selected = t.selected && !named;
        else if (named)
            t.selected = !t.selected;
    }
}

void TrackModel::moveIntoFolder(std::string_view trackName, std::string_view folderName)
{
    SimTrack& moved = track(trackName);
    // An empty folder name moves the track to the top level without looking for a folder.
    if (folderName.empty()) {
        moved.parentFolderId.clear();
        return;
    }
    const SimTrack* folder = findTrack(folderName);
    if (!folder || !folder->isFolder())
        refuse("No folder track named " + std::string(folderName));
    if (folder->id == moved.id)
        refuse("A folder cannot hold itself");
    moved.parentFolderId = folder->id;
}

std::string TrackModel::folderName(const SimTrack& track) const
{
    // Empty both for a top-level track and for a parent id that no longer names a track.
    const SimTrack* folder = track.parentFolderId.empty() ? nullptr : findTrackById(track.parentFolderId);
    return folder ? folder->name : std::string();
}

// ---- clips ----

SimClip& TrackModel::addClip(SimClip clip)
{
    // The room check comes first, so a full model refuses even an invalid clip with
    // PT_LimitReached.
    requireClipRoom(1);
    checkName(clip.fullName, "Clip name");
    if (clip.rootName.empty())
        clip.rootName = clip.fullName;
    // An empty track id is accepted: the clip then sits on no track.
    if (!clip.trackId.empty() && !findTrackById(clip.trackId))
        refuse("No track has the id " + clip.trackId);
    // A zero-length clip (end equal to start) is accepted.
    if (clip.end < clip.start)
        refuse("A clip cannot end before it starts");
    clip.id = newId("clip");
    m_clips.push_back(std::move(clip));
    return m_clips.back();
}

void TrackModel::selectClipsNamed(std::string_view name)
{
    std::vector<std::string> ids;
    for (const auto& clip : m_clips)
        if (clip.fullName == name)
            ids.push_back(clip.id);
    // The old selection is kept when no clip has that exact full name.
    if (ids.empty())
        refuse("Clip not found: " + std::string(name));
    m_selectedClipIds = std::move(ids);
}

void TrackModel::selectClipsOnSelectedTracks()
{
    std::set<std::string> selectedTracks;
    for (const auto& t : m_tracks)
        if (t.selected)
            selectedTracks.insert(t.id);
    // Refused before the selection is cleared. Selected tracks that hold no clips leave an empty
    // selection without an error.
    if (selectedTracks.empty())
        refuse("No track is selected");
    m_selectedClipIds.clear();
    for (const auto& clip : m_clips)
        if (selectedTracks.contains(clip.trackId))
            m_selectedClipIds.push_back(clip.id);
}

// Order follows m_clips, not the order of the ids; ids that name no clip are skipped. The pointers
// go stale on any change to m_clips.
std::vector<const SimClip*> TrackModel::selectedClips() const
{
    const auto ids = asSet(m_selectedClipIds);
    std::vector<const SimClip*> selected;
    for (const auto& clip : m_clips)
        if (ids.contains(clip.id))
            selected.push_back(&clip);
    return selected;
}

void TrackModel::requireSelection(std::string_view action) const
{
    if (selectedClips().empty())
        throw SessionError("PT_NoSelection", "Nothing is selected to " + std::string(action));
}

void TrackModel::requireClipRoom(std::size_t adding) const
{
    if (m_clips.size() + adding > maxClips)
        throw SessionError("PT_LimitReached", "The session would have more than " + std::to_string(maxClips) + " clips");
}

void TrackModel::cut()
{
    // copy throws on an empty selection before clear removes anything, so a refused cut changes
    // nothing.
    copy();
    clear();
}

void TrackModel::copy()
{
    // The clipboard is replaced only after the check, so a refused copy keeps the old one.
    requireSelection("copy");
    m_clipboard.clear();
    for (const SimClip* clip : selectedClips())
        m_clipboard.push_back(*clip);
}

void TrackModel::paste()
{
    if (m_clipboard.empty())
        throw SessionError("PT_NoSelection", "The clipboard is empty");
    requireClipRoom(m_clipboard.size());
    std::vector<std::string> pasted;
    // Each paste gives the clips new ids at their original positions, so pasting twice adds two
    // sets. The clipboard stays for further pastes.
    for (SimClip clip : m_clipboard) {
        // A clip whose track was removed after the copy lands on no track.
        if (!clip.trackId.empty() && !findTrackById(clip.trackId))
            clip.trackId.clear();
        clip.id = newId("clip");
        pasted.push_back(clip.id);
        m_clips.push_back(std::move(clip));
    }
    m_selectedClipIds = std::move(pasted);
}

void TrackModel::clear()
{
    requireSelection("clear");
    const auto ids = asSet(m_selectedClipIds);
    std::erase_if(m_clips, [&ids](const SimClip& clip) { return ids.contains(clip.id); });
    m_selectedClipIds.clear();
}

void TrackModel::duplicate(std::int64_t count)
{
    // The count is checked before the selection, so a bad count is reported first.
    if (count < 1 || count > maxRepeat)
        refuse("The repeat count must be between 1 and " + std::to_string(maxRepeat));
    requireSelection("duplicate");
    // The clips are copied because the push_backs below can move m_clips and invalidate the
    // pointers from selectedClips.
    std::vector<SimClip> originals;
    for (const SimClip* clip : selectedClips())
        originals.push_back(*clip);
    // Room for every copy is checked before any copy is added, so a refused duplicate adds
    // nothing.
    requireClipRoom(originals.size() * static_cast<std::size_t>(count));
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (const auto& clip : originals) {
        first = std::min(first, clip.start);
        last = std::max(last, clip.end);
    }
    // For clips at 0–48000 and 48000–96000 the span is 96000, so count 2 adds copies shifted by
    // 96000 and 192000. The floor of 1 keeps zero-length clips at one point from being copied onto
    // themselves.
    const std::int64_t span = std::max<std::int64_t>(last - first, 1);
    std::vector<std::string> lastCopies;
    for (std::int64_t k = 1; k <= count; ++k) {
        lastCopies.clear();
        for (SimClip clip : originals) {
            clip.start += span * k;
            clip.end += span * k;
            // The sync point moves with the clip, so it stays at the same offset within it.
            clip.sync += span * k;
            clip.id = newId("clip");
            lastCopies.push_back(clip.id);
            m_clips.push_back(std::move(clip));
        }
    }
    // Only the copies from the last round (k == count) stay selected.
    m_selectedClipIds = std::move(lastCopies);
}

void TrackModel::quantizeSelection(const std::string& settings)
{
    requireSelection("quantize");
    const auto ids = asSet(m_selectedClipIds);
    // Only the settings text is recorded on each selected clip; clip positions do not change.
    for (auto& clip : m_clips)
        if (ids.contains(clip.id))
            clip.quantizedWith = settings;
}

std::vector<std::int64_t> TrackModel::clipBoundaries() const
{
    std::set<std::string> selectedTracks;
    for (const auto& t : m_tracks)
        if (t.selected)
            selectedTracks.insert(t.id);
    // The set removes duplicates and sorts: clips 0–100 and 100–250 give 0, 100, 250. With no
    // track selected the result is empty, without an error.
    std::set<std::int64_t> boundaries;
    for (const auto& clip : m_clips)
        if (selectedTracks.contains(clip.trackId)) {
            boundaries.insert(clip.start);
            boundaries.insert(clip.end);
        }
    return {boundaries.begin(), boundaries.end()};
}

// ---- undo ----

TrackModel::Snapshot TrackModel::snapshot() const
{
    // With no marker list attached, the snapshot holds an empty marker list.
    return {m_tracks, m_clips, m_selectedClipIds, m_markers ? *m_markers : std::vector<MemoryLocation>{}};
}

void TrackModel::restore(Snapshot snapshot)
{
    m_tracks = std::move(snapshot.tracks);
    m_clips = std::move(snapshot.clips);
    m_selectedClipIds = std::move(snapshot.selectedClipIds);
    // With no list attached, the snapshot's markers are dropped.
    if (m_markers)
        *m_markers = std::move(snapshot.markers);
}

void TrackModel::recordUndoPoint()
{
    m_undo.push_back(snapshot());
    // The oldest step is dropped to keep the depth at maxUndoSteps.
    if (m_undo.size() > maxUndoSteps)
        m_undo.pop_front();
    m_redo.clear();
}

void TrackModel::undoable(const std::function<void()>& change)
{
    m_undo.push_back(snapshot());
    // The redo history is set aside rather than cleared, so a failing change can put it back. The
    // clear leaves the moved-from deque definitely empty.
    auto redo = std::move(m_redo);
    m_redo.clear();
    try {
        change();
    } catch (...) {
        // Only what Snapshot holds comes back; the clipboard, edit settings, monitor path and id
        // counter keep any change made before the throw.
        restore(std::move(m_undo.back()));
        m_undo.pop_back();
        m_redo = std::move(redo);
        throw;
    }
    // The cap is applied only after success, so the rollback above always pops the snapshot this
    // call pushed.
    if (m_undo.size() > maxUndoSteps)
        m_undo.pop_front();
}

void TrackModel::undo()
{
    if (m_undo.empty())
        throw SessionError("PT_NothingToUndo", "There is nothing to undo");
    // Undo and redo each move one step between the deques, so their combined size does not grow
    // here.
    m_redo.push_back(snapshot());
    restore(std::move(m_undo.back()));
    m_undo.pop_back();
}

void TrackModel::redo()
{
    if (m_redo.empty())
        throw SessionError("PT_NothingToRedo", "There is nothing to redo");
    m_undo.push_back(snapshot());
    restore(std::move(m_redo.back()));
    m_redo.pop_back();
}

std::string TrackModel::newId(std::string_view kind)
{
    char id[64];
    // Yields ids such as "{clip-000000000042}": zero-padded to 12 digits, and wider once the
    // counter outgrows them.
    std::snprintf(id, sizeof id, "{%.*s-%012llu}", static_cast<int>(kind.size()), kind.data(),
                  static_cast<unsigned long long>(m_nextId++));
    return id;
}

Json TrackModel::toJson() const
{
    Json tracks = Json::array();
    for (const auto& t : m_tracks) {
        Json inserts = Json::array();
        for (const auto& insert : t.inserts)
            inserts.push_back(insertJson(insert));
        Json sends = Json::array();
        for (const auto& [position, send] : t.sends)
            sends.push_back({{"position", position}, {"bus", send.bus}, {"level", send.level}});
        tracks.push_back({
            {"id", t.id},
            {"name", t.name},
            {"type", t.type},
            {"format", t.format},
            {"timebase", t.timebase},
            {"folder", folderName(t)},
            {"muted", t.muted},
            {"soloed", t.soloed},
            {"solo_safe", t.soloSafe},
            {"record_enabled", t.recordEnabled},
            {"record_safe", t.recordSafe},
            {"selected", t.selected},
            {"hidden", t.hidden},
            {"inactive", t.inactive},
            {"frozen", t.frozen},
            {"input_monitor", t.inputMonitor},
            {"open", t.open},
            {"volume", t.volume},
            {"pan", t.pan},
            {"input", t.input},
            {"output", t.output},
            {"playlists", t.playlists},
            {"playlist", t.playlist},
            {"inserts", std::move(inserts)},
            {"sends", std::move(sends)},
            {"track_preset", t.trackPreset},
            {"click", t.isClickTrack},
        });
    }
    Json clips = Json::array();
    // Only the first kClipsInState clips are written in full; the total still appears as
    // clip_count.
    for (std::size_t i = 0; i < m_clips.size() && i < kClipsInState; ++i) {
        const auto& c = m_clips[i];
        clips.push_back({{"id", c.id},
                         {"name", c.fullName},
                         {"track_id", c.trackId},
                         {"start", c.start},
                         {"end", c.end},
                         {"file_id", c.fileId},
                         {"quantized_with", c.quantizedWith}});
    }
    Json options = Json::object();
    // Option names and values share an index between EditSettings::optionNames and m_edit.options.
    for (std::size_t i = 0; i < EditSettings::optionNames.size(); ++i)
        options[std::string(EditSettings::optionNames[i])] = m_edit.options[i];
    return {{"tracks", std::move(tracks)},
            {"clip_count", m_clips.size()},
            {"clips", std::move(clips)},
            {"selected_clips", m_selectedClipIds},
            {"clipboard_count", m_clipboard.size()},
            {"undo_depth", m_undo.size()},
            {"redo_depth", m_redo.size()},
            {"edit_mode", m_edit.mode},
            {"edit_tool", m_edit.tool},
            {"edit_mode_options", std::move(options)},
            {"monitor_path", m_monitorPath}};
}

} // namespace tandrel::dawsim
