/*
 * Keeps the host's session state: an in-memory map of stored session files (m_disk), the optional
 * open session with its path, document and modified flag, and transport and mode flags that belong
 * to the model rather than to any document. Reads go through document(), which throws
 * PT_NoOpenedSession when nothing is open. Writes go through edit(), which also marks the session
 * modified, and requireSaved refuses to replace a modified session. store writes a document into
 * m_disk, bounded by maxStoredSessions, and positions are converted between text and samples by a
 * SessionClock built from the open document's sample rate and tempo.
 */
#include "SessionModel.h"

#include "core/json/RealText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tandrel::dawsim {

namespace {

constexpr const char* kNoSession = "PT_NoOpenedSession";
constexpr const char* kInvalid = "PT_InvalidParameter";

// A name must be a single path component: empty, "." and "..", any slash, and control bytes below
// 0x20 or equal to 0x7f are all refused before the length limit is checked.
void checkName(const std::string& name, std::string_view what)
{
    const bool control = std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || control)
        throw SessionError(kInvalid, "Invalid " + std::string(what) + ": \"" + name + "\"");
    if (name.size() > SessionModel::maxNameLength)
        throw SessionError(kInvalid, std::string(what) + " is too long");
}

// An absolute folder without "." or ".." components, without its closing slash ("/" stays).
std::string checkedFolder(const std::string& location)
{
    if (location.empty() || location.front() != '/')
        throw SessionError(kInvalid, "Invalid session location: \"" + location + "\"");
    if (location.size() > SessionModel::maxPathLength)
        throw SessionError(kInvalid, "Session location is too long");
    // Each component between slashes is checked, starting after the leading one; empty components
    // from doubled slashes are allowed, so "/a//b" passes while "/a/../b" throws.
    std::size_t from = 1;
    while (from <= location.size()) {
        const auto slash = location.find('/', from);
        const auto part = location.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part == "." || part == "..")
            throw SessionError(kInvalid, "Invalid session location: \"" + location + "\"");
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    // Trailing slashes are stripped down to the root: "/a/b//" becomes "/a/b", while "/" stays
    // "/".
    std::string folder = location;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // The root case avoids a doubled slash: ("/", "x") gives "/x" and ("/a", "x") gives "/a/x".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

// ---- the disk and the open session ----

std::string SessionModel::create(const std::string& name, const std::string& location, SessionSettings settings)
{
    checkName(name, "session name");
    const std::string folder = checkedFolder(location);
    // The name and folder checks run before this one, so a bad name is reported even while a
    // session is open.
    if (m_open)
        throw SessionError("PT_SessionAlreadyOpen", "Close the open session before creating another");
    // Each new session gets a folder named after it: name "Song" in "/s" is stored at
    // "/s/Song/Song.ptx".
    const std::string path = joinPath(joinPath(folder, name), name + ".ptx");
    if (path.size() > maxPathLength)
        throw SessionError(kInvalid, "Session path is too long");
    if (m_disk.contains(path))
        throw SessionError("PT_FileExists", "A session already exists at " + path);

    SessionDocument document;
    document.name = name;
    document.settings = std::move(settings);
    // store can throw PT_DiskFull, in which case nothing is opened and m_lastSaved is unchanged.
    store(path, document);
    m_open = OpenSession{path, std::move(document), false};
    m_lastSaved = path;
    return path;
}

void SessionModel::open(const std::string& path)
{
    // The existence check runs before requireSaved, so a wrong path reports PT_FileNotFound even
    // while there are unsaved changes.
    const auto stored = m_disk.find(path);
    if (stored == m_disk.end())
        throw SessionError("PT_FileNotFound", "No session at " + path);
    requireSaved("open another session");
    // Playing and record arm are reset, while loop, dynamic transport, record mode and count-off
    // bars carry over to the newly opened session.
    m_playing = false;
    m_recordArmed = false;
    m_open = OpenSession{path, stored->second, false};
}

void SessionModel::openLastSaved()
{
    if (!m_lastSaved)
        throw SessionError("PT_FileNotFound", "No session has been saved yet");
    // When the last-saved session is already open this returns without calling open, so its
    // unsaved changes neither block the call nor are replaced.
    if (m_open && m_open->path == *m_lastSaved)
        return;
    open(*m_lastSaved);
}

void SessionModel::close(bool save, std::any tracks)
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    // Saving happens before the reset, so a failing store throws while the session is still open
    // and nothing is closed.
    if (save)
        this->save(std::move(tracks));
    m_open.reset();
    m_playing = false;
    m_recordArmed = false;
}

void SessionModel::save(std::any tracks)
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    // The given tracks replace those in the open document before it is stored.
    m_open->document.tracks = std::move(tracks);
    store(m_open->path, m_open->document);
    m_open->modified = false;
    // save and saveAs both update m_lastSaved, which openLastSaved reads.
    m_lastSaved = m_open->path;
}

void SessionModel::saveAs(const std::string& name, const std::string& location, std::any tracks)
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    checkName(name, "session name");
    // Unlike create, Save As adds no folder: name "Copy" in "/s" is stored at "/s/Copy.ptx".
    const std::string path = joinPath(checkedFolder(location), name + ".ptx");
    if (path.size() > maxPathLength)
        throw SessionError(kInvalid, "Session path is too long");
    // Writing over the open session's own path is allowed; any other existing file is refused.
    if (path != m_open->path && m_disk.contains(path))
        throw SessionError("PT_FileExists", "A session already exists at " + path);

    // The new document starts from the open one, with only its name and tracks replaced; the file
    // at the old path keeps whatever was stored there last.
    SessionDocument document = m_open->document;
    document.name = name;
    document.tracks = std::move(tracks);
    store(path, document);
    m_open = OpenSession{path, std::move(document), false};
    m_lastSaved = path;
}

const std::string& SessionModel::path() const
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    return m_open->path;
}

const SessionDocument& SessionModel::document() const
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    return m_open->document;
}

bool SessionModel::modified() const
{
    // Reports false when no session is open.
    return m_open && m_open->modified;
}

SessionDocument& SessionModel::edit()
{
    if (!m_open)
        throw SessionError(kNoSession, "No session is open");
    // The flag is set as soon as a caller asks for write access, so callers run their checks
    // through document() first and only then call edit().
    m_open->modified = true;
    return m_open->document;
}

void SessionModel::requireSaved(std::string_view action) const
{
    if (m_open && m_open->modified)
        throw SessionError("PT_SessionModified",
                           "The open session has unsaved changes; save or close it to " + std::string(action));
}

void SessionModel::store(const std::string& path, const SessionDocument& document)
{
    // Overwriting an existing path is always allowed; only a new path counts against
    // maxStoredSessions.
    if (!m_disk.contains(path) && m_disk.size() >= maxStoredSessions)
        throw SessionError("PT_DiskFull", "No room for another session file");
    m_disk[path] = document;
}

SessionClock SessionModel::clock() const
{
    const auto& doc = document();
    // A clock is built on each call from the current sample rate and tempo, so a tempo change
    // alters how later positions convert to and from bars and beats.
    return SessionClock(doc.settings.sampleRate, doc.tempo);
}

std::int64_t SessionModel::position(std::string_view text, std::optional<LocationKind> kind) const
{
    // Without a kind, the kind is guessed from the text itself; unparsable text and positions
    // before sample 0 are both refused.
    const auto samples = clock().parse(text, kind.value_or(locationKindOfText(text)));
    if (!samples)
        throw SessionError(kInvalid, "Invalid location: \"" + std::string(text) + "\"");
    if (*samples < 0)
        throw SessionError(kInvalid, "Location before the session start: \"" + std::string(text) + "\"");
    return *samples;
}

std::string SessionModel::formatPosition(std::int64_t samples, LocationKind kind) const
{
    return clock().format(samples, kind);
}

// ---- tempo and count-off ----

void SessionModel::setTempo(double bpm)
{
    if (!std::isfinite(bpm) || bpm < minTempo || bpm > maxTempo)
        throw SessionError(kInvalid, "Tempo out of range: " + tandrel::json::fixedRealText(bpm, 6));
    // Out-of-range or non-finite tempos throw before edit(), so the modified flag stays unset.
    edit().tempo = bpm;
}

void SessionModel::changeTempo(double delta)
{
    setTempo(document().tempo + delta);
}

void SessionModel::setCountOffBars(int bars)
{
    // Called only to require an open session: count-off bars live on the model, not in the
    // document, so setting them does not mark the session modified.
    document();
    if (bars < minCountOffBars || bars > maxCountOffBars)
        throw SessionError(kInvalid, "Count-off bars out of range: " + std::to_string(bars));
    m_countOffBars = bars;
}

// ---- transport ----

void SessionModel::togglePlay()
{
    document();
    // Stopping also disarms recording; starting leaves the arm as it was, so arming before play
    // makes playback report recording.
    if (m_playing) {
        m_playing = false;
        m_recordArmed = false;
    } else {
        m_playing = true;
    }
}

void SessionModel::toggleRecordArm()
{
    document();
    m_recordArmed = !m_recordArmed;
}

std::string SessionModel::transportState() const
{
    document();
    return transportName();
}

std::string SessionModel::transportName() const
{
    // Armed while stopped still reports stopped; only playing while armed reports recording.
    if (!m_playing)
        return "TS_TransportStopped";
    return m_recordArmed ? "TS_TransportRecording" : "TS_TransportPlaying";
}

std::vector<std::string> SessionModel::playbackModes() const
{
    document();
    return modeNames();
}

std::vector<std::string> SessionModel::modeNames() const
{
    std::vector<std::string> modes;
    if (m_loop)
        modes.emplace_back("PM_Loop");
    if (m_dynamicTransport)
        modes.emplace_back("PM_DynamicTransport");
    if (modes.empty())
        modes.emplace_back("PM_Normal");
    return modes;
}

void SessionModel::setPlaybackMode(std::string_view mode)
{
    document();
    if (mode == "PM_Normal") {
        m_loop = false;
        m_dynamicTransport = false;
    } else if (mode == "PM_Loop") {
        m_loop = true;
    } else if (mode == "PM_DynamicTransport") {
        m_dynamicTransport = true;
    } else {
        throw SessionError(kInvalid, "Unknown playback mode: " + std::string(mode));
    }
}

// ---- timeline ----

const SelectionState& SessionModel::selection() const
{
    return document().selection;
}

void SessionModel::setSelection(const SelectionState& selection)
{
    // The open-session check comes first, so a missing session reports PT_NoOpenedSession before
    // any range error.
    document();
    // Together with the order checks below this enforces 0 ≤ preRollStart ≤ in ≤ out ≤
    // postRollStop, and playStart ≥ 0.
    if (selection.preRollStart < 0 || selection.playStart < 0)
        throw SessionError(kInvalid, "Location before the session start");
    if (selection.in > selection.out)
        throw SessionError(kInvalid, "The selection ends before it starts");
    if (selection.preRollStart > selection.in)
        throw SessionError(kInvalid, "The pre-roll starts after the selection");
    if (selection.postRollStop < selection.out)
        throw SessionError(kInvalid, "The post-roll ends before the selection");
    edit().selection = selection;
}

std::int32_t SessionModel::addMarker(std::optional<std::int32_t> number, std::string name, std::int64_t start,
                                     std::optional<std::int64_t> end)
{
    // Checks read through document(), so the modified flag is set only by edit() below, after
    // every check has passed.
    auto& markers = document().markers;
    if (markers.size() >= maxMarkers)
        throw SessionError("PT_LimitReached", "No more memory locations can be created");
    if (end && *end < start)
        throw SessionError(kInvalid, "The marker ends before it starts");
    if (name.size() > maxNameLength)
        throw SessionError(kInvalid, "Marker name is too long");
    const auto taken = [&](std::int32_t n) {
        return std::any_of(markers.begin(), markers.end(), [n](const MemoryLocation& m) { return m.number == n; });
    };
    if (number && (*number < 1 || taken(*number)))
        throw SessionError(kInvalid, "Memory location number " + std::to_string(*number) + " is not free");
    // Without a requested number the lowest free number from 1 is taken: with 1, 2 and 4 in use,
    // the new marker gets 3.
    std::int32_t chosen = number.value_or(1);
    while (!number && taken(chosen))
        ++chosen;
    if (name.empty())
        name = "Marker " + std::to_string(chosen);
    auto& editable = edit().markers;
    editable.push_back({chosen, std::move(name), start, end});
    // Markers are kept sorted by number after each insertion.
    std::sort(editable.begin(), editable.end(),
              [](const MemoryLocation& a, const MemoryLocation& b) { return a.number < b.number; });
    return chosen;
}

void SessionModel::setCounterFormat(LocationKind kind)
{
    edit().counterFormat = kind;
}

void SessionModel::goToSessionStart()
{
    // Everything moves to 0 except the post-roll, which keeps its length past out: out 3000 with a
    // post-roll stop of 3500 gives a new post-roll stop of 500.
    const SelectionState current = selection();
    SelectionState moved = current;
    moved.playStart = 0;
    moved.in = 0;
    moved.out = 0;
    moved.preRollStart = 0;
    moved.postRollStop = current.postRollStop - current.out;
    edit().selection = moved;
}

bool SessionModel::goToNextBoundary(const std::vector<std::int64_t>& boundaries)
{
    const SelectionState current = selection();
    std::optional<std::int64_t> next;
    // Picks the smallest boundary strictly after the current in point; a boundary equal to in is
    // skipped, so repeated calls move forward.
    for (const auto boundary : boundaries)
        if (boundary > current.in && (!next || boundary < *next))
            next = boundary;
    // With no later boundary nothing is edited and the session is not marked modified.
    if (!next)
        return false;
    SelectionState moved = current;
    moved.playStart = *next;
    moved.in = *next;
    moved.out = *next;
    // Pre- and post-roll keep their lengths around the new point, with the pre-roll clamped at 0:
    // in 1000, pre-roll start 400, out 3000, post-roll stop 3500 and next boundary 2000 give
    // pre-roll start 1400 and post-roll stop 2500.
    moved.preRollStart = std::max<std::int64_t>(0, *next - (current.in - current.preRollStart));
    moved.postRollStop = *next + (current.postRollStop - current.out);
    edit().selection = moved;
    return true;
}

void SessionModel::zoom(std::string_view dimension, std::string_view direction, int steps)
{
    document();
    if (dimension != "horizontal" && dimension != "vertical")
        throw SessionError(kInvalid, "Unknown zoom dimension: " + std::string(dimension));
    if (direction != "in" && direction != "out")
        throw SessionError(kInvalid, "Unknown zoom direction: " + std::string(direction));
    if (steps < 1 || steps > maxZoomSteps)
        throw SessionError(kInvalid, "Zoom steps out of range: " + std::to_string(steps));
    auto& doc = edit();
    int& level = dimension == "horizontal" ? doc.horizontalZoom : doc.verticalZoom;
    // In adds steps and out subtracts them; a result past minZoom or maxZoom is clamped rather
    // than refused.
    level = std::clamp(direction == "in" ? level + steps : level - steps, minZoom, maxZoom);
}

// ---- files ----

void SessionModel::addFile(SessionFile file)
{
    auto& files = document().files;
    if (files.size() >= maxFiles)
        throw SessionError("PT_LimitReached", "The session's file list is full");
    // An empty id is filled from the list size, so adding to a list of 2 files gives "file-3".
    if (file.fileId.empty())
        file.fileId = "file-" + std::to_string(files.size() + 1);
    edit().files.push_back(std::move(file));
}

// ---- state ----

Json SessionModel::toJson() const
{
    // Stored files are only summarised; the open session is reported in full below, with each
    // position in samples and in bars and beats.
    Json stored = Json::array();
    for (const auto& [path, doc] : m_disk)
        stored.push_back({{"path", path}, {"name", doc.name}, {"markers", doc.markers.size()}, {"tempo", doc.tempo},
                          {"has_tracks", doc.tracks.has_value()}});

    Json open = nullptr;
    if (m_open) {
        const auto& doc = m_open->document;
        const SessionClock clock(doc.settings.sampleRate, doc.tempo);
        const auto bars = [&](std::int64_t samples) { return clock.format(samples, LocationKind::barsBeats); };
        const auto& s = doc.selection;
        Json markers = Json::array();
        for (const auto& m : doc.markers) {
            Json marker = {{"number", m.number}, {"name", m.name}, {"start", m.start}, {"start_bars", bars(m.start)}};
            if (m.end) {
                marker["end"] = *m.end;
                marker["end_bars"] = bars(*m.end);
            }
            markers.push_back(std::move(marker));
        }
        Json files = Json::array();
        for (const auto& f : doc.files)
            files.push_back({{"path", f.path}, {"file_id", f.fileId}, {"online", f.online},
                             {"on_timeline", f.onTimeline}, {"kind", f.kind}});
        open = {{"name", doc.name},
                {"path", m_open->path},
                {"modified", m_open->modified},
                {"file_type", doc.settings.fileType},
                {"sample_rate", doc.settings.sampleRate},
                {"bit_depth", doc.settings.bitDepth},
                {"tempo", doc.tempo},
                {"selection",
                 {{"play_start", s.playStart},
                  {"in", s.in},
                  {"out", s.out},
                  {"pre_roll_start", s.preRollStart},
                  {"post_roll_stop", s.postRollStop},
                  {"pre_roll_enabled", s.preRollEnabled},
                  {"post_roll_enabled", s.postRollEnabled},
                  {"in_bars", bars(s.in)},
                  {"out_bars", bars(s.out)},
                  {"pre_roll_start_bars", bars(s.preRollStart)},
                  {"post_roll_stop_bars", bars(s.postRollStop)}}},
                {"markers", std::move(markers)},
                {"counter_format", ptslName(doc.counterFormat)},
                {"zoom", {{"horizontal", doc.horizontalZoom}, {"vertical", doc.verticalZoom}}},
                {"files", std::move(files)}};
    }

    // The transport, mode and count fields are model-wide and are reported even when no session is
    // open.
    return {{"stored", std::move(stored)},
            {"open", std::move(open)},
            {"last_saved", m_lastSaved ? Json(*m_lastSaved) : Json(nullptr)},
            {"transport", transportName()},
            {"record_armed", m_recordArmed},
            {"playback_modes", modeNames()},
            {"record_mode", m_recordMode},
            {"count_off_bars", m_countOffBars},
            {"front_most_count", m_frontMostCount}};
}

} // namespace tandrel::dawsim
