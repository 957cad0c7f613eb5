#pragma once

#include "MemoryLocation.h"
#include "SessionClock.h"
#include "SimJson.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::dawsim {

// A request the simulated host cannot serve; handlers answer it with hostError(type, what()).
class SessionError : public std::runtime_error {
public:
    SessionError(std::string type, const std::string& message)
        : std::runtime_error(message), m_type(std::move(type))
    {
    }
    const std::string& type() const { return m_type; }

private:
    std::string m_type;
};

// The audio settings a session is created with, by their PTSL names and numbers.
struct SessionSettings {
    std::string fileType = "FT_WAVE";   // FT_WAVE or FT_AIFF
    std::int64_t sampleRate = 48000;    // 44100, 48000 or 96000
    std::string bitDepth = "Bit24";     // Bit16, Bit24 or Bit32Float

    bool operator==(const SessionSettings&) const = default;
};

// The timeline selection in samples, with the play-start marker and the roll switches.
struct SelectionState {
    std::int64_t playStart = 0;
    std::int64_t in = 0;
    std::int64_t out = 0;
    std::int64_t preRollStart = 0;
    std::int64_t postRollStop = 0;
    bool preRollEnabled = false;
    bool postRollEnabled = false;

    bool operator==(const SelectionState&) const = default;
};

// One entry of the session's file list.
struct SessionFile {
    std::string path;
    std::string fileId;
    bool online = true;
    bool onTimeline = true;
    std::string kind = "audio"; // audio, video or rendered

    bool operator==(const SessionFile&) const = default;
};

// What a session file holds: everything that is saved and comes back when it is opened.
struct SessionDocument {
    std::string name;
    SessionSettings settings;
    double tempo = 120.0;
    SelectionState selection;
    std::vector<MemoryLocation> markers;
    LocationKind counterFormat = LocationKind::barsBeats;
    int horizontalZoom = 10;
    int verticalZoom = 10;
    std::vector<SessionFile> files;
    // The track model as it was saved, kept opaque here (see SessionCommands).
    std::any tracks;
};

// The simulated host's sessions: a small disk of saved session files and the one open session
// with its tempo, transport, timeline selection, markers, counter and zoom. Every change that a
// request cannot make raises SessionError; nothing it stores grows without bound.
class SessionModel {
public:
    static constexpr std::size_t maxStoredSessions = 64;
    static constexpr std::size_t maxMarkers = 1000;
    static constexpr std::size_t maxFiles = 10000;
    static constexpr std::size_t maxNameLength = 255;
    static constexpr std::size_t maxPathLength = 1024;
    static constexpr double minTempo = 1.0;
    static constexpr double maxTempo = 999.0;
    static constexpr int minCountOffBars = 0;
    static constexpr int maxCountOffBars = 99;
    static constexpr int maxZoomSteps = 50;
    static constexpr int minZoom = 0;
    static constexpr int maxZoom = 20;

    // ---- the disk and the open session ----

    // Creates "<location>/<name>/<name>.ptx", saves it and opens it; returns the path.
    std::string create(const std::string& name, const std::string& location, SessionSettings settings);
    // Opens a stored session. The open one, if any, must have no unsaved changes.
    void open(const std::string& path);
    // Opens the session saved last (created, saved, saved as or closed with saving).
    void openLastSaved();
    void close(bool save, std::any tracks = {});
    void save(std::any tracks = {});
    // Saves the open session as "<location>/<name>.ptx" and makes that the open session.
    void saveAs(const std::string& name, const std::string& location, std::any tracks = {});

    bool isOpen() const { return m_open.has_value(); }
    // The open session's path and document; SessionError when none is open.
    const std::string& path() const;
    const SessionDocument& document() const;
    bool modified() const;
    bool isStored(const std::string& path) const { return m_disk.contains(path); }
    std::size_t storedCount() const { return m_disk.size(); }
    const std::optional<std::string>& lastSavedPath() const { return m_lastSaved; }

    // The open session's clock: its sample rate and tempo.
    SessionClock clock() const;
    // Parses a location text in a kind (its own kind when none is given) to a sample position
    // within the session: SessionError for a malformed text or a position before the start.
    std::int64_t position(std::string_view text, std::optional<LocationKind> kind = std::nullopt) const;
    std::string formatPosition(std::int64_t samples, LocationKind kind) const;

    // ---- tempo and count-off ----
    void setTempo(double bpm);
    void changeTempo(double delta);
    int countOffBars() const { return m_countOffBars; }
    void setCountOffBars(int bars);

    // ---- transport ----
    // Stops when playing (and drops record), else plays (recording when record is armed).
    void togglePlay();
    void toggleRecordArm();
    // TS_TransportStopped, TS_TransportPlaying or TS_TransportRecording.
    std::string transportState() const;
    // PM_Normal alone, or PM_Loop and/or PM_DynamicTransport.
    std::vector<std::string> playbackModes() const;
    // PM_Normal clears the others; PM_Loop and PM_DynamicTransport add themselves.
    void setPlaybackMode(std::string_view mode);
    const std::string& recordMode() const { return m_recordMode; }

    // ---- timeline ----
    const SelectionState& selection() const;
    // Checks preRollStart <= in <= out <= postRollStop, all within the session.
    void setSelection(const SelectionState& selection);
    // Returns the new marker's number.
    std::int32_t addMarker(std::optional<std::int32_t> number, std::string name, std::int64_t start,
                           std::optional<std::int64_t> end);
    void setCounterFormat(LocationKind kind);
    // The insertion point to the session start, keeping the roll lengths.
    void goToSessionStart();
    // The insertion point to the first of the boundaries after it; false when there is none.
    bool goToNextBoundary(const std::vector<std::int64_t>& boundaries);
    // dimension "horizontal" or "vertical", direction "in" or "out"; the level stops at its limits.
    void zoom(std::string_view dimension, std::string_view direction, int steps);

    // ---- files ----
    void addFile(SessionFile file);

    // ---- host side effects ----
    void noteBroughtToFront() { ++m_frontMostCount; }

    Json toJson() const;

    // The open session's markers for the undo history (reading them is not a change); null when
    // no session is open.
    std::vector<MemoryLocation>* markersForUndo() { return m_open ? &m_open->document.markers : nullptr; }

private:
    struct OpenSession {
        std::string path;
        SessionDocument document;
        bool modified = false;
    };

    SessionDocument& edit();
    std::string transportName() const;
    std::vector<std::string> modeNames() const;
    void requireSaved(std::string_view action) const;
    void store(const std::string& path, const SessionDocument& document);

    std::map<std::string, SessionDocument> m_disk;
    std::optional<OpenSession> m_open;
    std::optional<std::string> m_lastSaved;
    bool m_playing = false;
    bool m_recordArmed = false;
    bool m_loop = false;
    bool m_dynamicTransport = false;
    std::string m_recordMode = "RM_Normal";
    int m_countOffBars = 2;
    int m_frontMostCount = 0;
};

} // namespace tandrel::dawsim
