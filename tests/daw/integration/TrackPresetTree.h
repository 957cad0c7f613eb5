#pragma once

#include "daw/values/Track.h"

#include "daw/fakes/RecordingDAWFacade.h"

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tandrel::test {

// A temporary Documents folder, made the application's own while it lives, with a preset
// root (Documents/Pro Tools/Track Presets/Tandrel) to fill.
class TrackPresetTree {
public:
    TrackPresetTree();
    ~TrackPresetTree();

    std::filesystem::path documents() const;
    std::filesystem::path root() const;

    // Writes a file below the preset root, making its folders.
    void addFile(const std::string& relativePath, const std::string& content = "preset");

    // The layout the test scenarios share: vocals with and without subtype, mixed letter case,
    // shared and unshared effects, a missing effect file and a broken effects.json.
    void addStandardPresets();

    // Ways a folder can refuse to be listed.
    enum class Unlistable {
        // Mode 000, with a preset inside. A process that may read anything (root) still lists it:
        // check canList.
        permissionDenied,
        // Reached through folders so deep that its full path is longer than the system takes,
        // which stops any process.
        pathTooLong,
    };
    // Makes a folder at `relativePath` below the root that cannot be listed, and returns the path
    // of the folder that refuses (for pathTooLong, the deepest of the chain below `relativePath`;
    // every folder above it can be listed). Undone when the tree goes.
    std::filesystem::path addUnlistableFolder(const std::string& relativePath, Unlistable how);
    static bool canList(const std::filesystem::path& folder);
    // False when a folder of mode 000 can still be listed by this process (it runs as root).
    static bool folderModesStopListing();

private:
    QTemporaryDir m_dir;
    std::vector<std::function<void()>> m_undo;
};

// A recording facade that also keeps a session's track list: createTrack adds a track with a
// fresh id (a taken name gets " (2)", " (3)", ... as in the DAW), deleteTracks removes the track
// of that name, getTracks lists them. Scripted failures of the recording fake still win.
class SessionFacade : public RecordingDAWFacade {
public:
    Track& addTrack(std::string name, TrackType type);
    // The session track of that name (fails the test when there is none).
    const Track& track(const std::string& name) const;
    bool hasTrack(const std::string& name) const;
    void renameTrack(const std::string& from, const std::string& to);
    void removeTrackByHand(const std::string& name);

    std::vector<Track> tracks;

    QCoro::Task<CommandResult<std::vector<Track>>> getTracks(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createTrack(std::string trackName, TrackType trackType, TrackFormat format,
                                                 Timebase timebase, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> deleteTracks(std::string trackName, ProgressCallback onProgress) override;

    // The track names passed to deleteTracks, in order.
    std::vector<std::string> deletedNames() const;

private:
    int m_nextId = 1;
};

// The names of tracks, for compact comparisons.
std::vector<std::string> namesOf(const std::vector<Track>& tracks);

} // namespace tandrel::test
