#pragma once

#include "MemoryLocation.h"
#include "EditSettings.h"
#include "SimClip.h"
#include "SimJson.h"
#include "SimTrack.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::dawsim {

// The simulated host's model of the session's tracks, clips, edit state, clipboard and undo
// history, click track and monitor path. Requests it cannot serve raise SessionError (type and
// message for the host's error answer). Nothing it stores grows without bound. Not thread-safe:
// the simulator calls it under its lock.
class TrackModel {
public:
    static constexpr std::size_t maxTracks = 2000;
    static constexpr std::size_t maxClips = 20000;
    static constexpr std::size_t maxUndoSteps = 16;
    static constexpr std::size_t maxNameLength = 255;
    static constexpr std::int64_t maxRepeat = 1000;

    // Everything an undo step puts back.
    struct Snapshot {
        std::vector<SimTrack> tracks;
        std::vector<SimClip> clips;
        std::vector<std::string> selectedClipIds;
        std::vector<MemoryLocation> markers;
    };

    // Markers live with the session; each request hands the open session's list over (or null)
    // so that undo takes marker changes back with the rest.
    void attachMarkers(std::vector<MemoryLocation>* markers) { m_markers = markers; }

    // Empties the model: a session was created, opened or closed.
    void reset();
    // A copy without the clipboard and the undo history, as a saved session keeps it.
    TrackModel withoutHistory() const;

    // ---- tracks ----
    const std::vector<SimTrack>& tracks() const { return m_tracks; }
    const SimTrack* findTrack(std::string_view name) const;
    const SimTrack* findTrackById(std::string_view id) const;
    // The named track to change; SessionError PT_InvalidParameter when there is none.
    SimTrack& track(std::string_view name);
    // Adds a track at the end under a free name (see uniqueName) and a new id; returns it.
    SimTrack& addTrack(SimTrack track);
    // The name itself when free, else "<name> (2)", "<name> (3)", ...
    std::string uniqueName(std::string_view name) const;
    void renameTrack(std::string_view currentName, const std::string& newName);
    // Removes the track with its clips; a removed folder's tracks move to the top level.
    void removeTrack(std::string_view name);
    // SM_Replace, SM_Add, SM_Subtract or SM_Toggle with the named tracks; every name must exist.
    void selectTracks(const std::vector<std::string>& names, std::string_view mode);
    // Puts the track into the named folder track ("" for the top level).
    void moveIntoFolder(std::string_view trackName, std::string_view folderName);
    std::string folderName(const SimTrack& track) const;

    // ---- clips ----
    const std::vector<SimClip>& clips() const { return m_clips; }
    const std::vector<std::string>& selectedClipIds() const { return m_selectedClipIds; }
    const std::vector<SimClip>& clipboard() const { return m_clipboard; }
    // Adds a clip under a new id (and the track's name, when it has one, kept as given).
    SimClip& addClip(SimClip clip);
    // Selects every clip of that full name; SessionError when there is none.
    void selectClipsNamed(std::string_view name);
    // Selects every clip on the selected tracks.
    void selectClipsOnSelectedTracks();
    // The editing commands act on the selected clips; each raises when nothing is selected.
    void cut();
    void copy();
    void paste();
    void clear();
    // `count` copies of the selection, one after the other; the last copy becomes the selection.
    void duplicate(std::int64_t count);
    void quantizeSelection(const std::string& settings);
    // Where clips on the selected tracks start or end, ascending, each once.
    std::vector<std::int64_t> clipBoundaries() const;

    // ---- undo ----
    // Call before a change that Undo takes back; forgets what Redo could bring back.
    void recordUndoPoint();
    // Runs a change that Undo takes back; a change that raises leaves the model and its history
    // as they were.
    void undoable(const std::function<void()>& change);
    // Raise SessionError when there is nothing to take back or bring back.
    void undo();
    void redo();
    std::size_t undoDepth() const { return m_undo.size(); }
    std::size_t redoDepth() const { return m_redo.size(); }

    // ---- edit window, monitor ----
    EditSettings& editSettings() { return m_edit; }
    const EditSettings& editSettings() const { return m_edit; }
    const std::string& monitorPath() const { return m_monitorPath; }
    void setMonitorPath(std::string path) { m_monitorPath = std::move(path); }

    // The clips selected, in clip-list order.
    std::vector<const SimClip*> selectedClips() const;

    // Tracks in full; clips counted, the first ones in full.
    Json toJson() const;

private:
    Snapshot snapshot() const;
    void restore(Snapshot snapshot);
    void requireSelection(std::string_view action) const;
    void requireClipRoom(std::size_t adding) const;
    std::string newId(std::string_view kind);

    std::vector<SimTrack> m_tracks;
    std::vector<SimClip> m_clips;
    std::vector<std::string> m_selectedClipIds;
    std::vector<SimClip> m_clipboard;
    std::deque<Snapshot> m_undo;
    std::deque<Snapshot> m_redo;
    EditSettings m_edit;
    std::string m_monitorPath = "Out 1-2";
    std::uint64_t m_nextId = 1;
    std::vector<MemoryLocation>* m_markers = nullptr;
};

} // namespace tandrel::dawsim
