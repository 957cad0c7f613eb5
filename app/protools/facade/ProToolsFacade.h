/*
 * ProToolsFacade is the DAWFacade that DAWFacadeFactory::createFacade builds, and callers reach it
 * only through that interface, as a shared pointer. Every operation except init returns a QCoro
 * task yielding a CommandResult and takes a ProgressCallback, which the shown operations pass on
 * to ProToolsCommandRunner together with an operation or script name. The object itself holds only
 * the settings provider. The PTSL connection that init prepares and registerConnection registers
 * belongs to the process-wide ptsl::PTSL instance.
 */
#pragma once

#include "daw/commands/DAWFacade.h"
#include "core/repositories/DawAppSettingsProvider.h"

#include <memory>

namespace tandrel {

// The DAW facade for Pro Tools: each operation is a PTSL request or an AppleScript file, run
// through ProToolsCommandRunner. The operations are implemented by area, one file each.
class ProToolsFacade : public DAWFacade {
public:
    // explicit, so a settings provider pointer cannot turn into a facade by implicit conversion.
    // The constructor does no I/O.
    explicit ProToolsFacade(std::shared_ptr<DawAppSettingsProvider> settings);

    // ---- connection and host ----
    bool init() override;
    // A failed registration still yields a successful result holding false, after the failure is
    // logged. Only a successful run yields true, so callers must read the value rather than
    // isSuccess.
    QCoro::Task<CommandResult<bool>> registerConnection(ProgressCallback onProgress) override;
    // Never a failure: any failure, malformed answer or missing flag yields false.
    QCoro::Task<CommandResult<bool>> isHostReady(ProgressCallback onProgress) override;
    // Runs GetEngine.applescript. On failure this passes on the runner's error text, falling back
    // to a fixed message; on success it yields the script's answer, or an empty string when there
    // is none.
    QCoro::Task<CommandResult<std::string>> getAudioEngine(ProgressCallback onProgress) override;

    // ---- session ----
    QCoro::Task<CommandResult<void>> createSession(CreateSessionParams params, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> openSession(std::string sessionPath, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> openLastSession(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> closeSession(bool saveOnClose, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> saveSession(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> saveSessionAs(std::string sessionSaveAsName, ProgressCallback onProgress) override;
    // The open session's file path; only saveSessionAs uses it.
    QCoro::Task<CommandResult<std::string>> getSessionPath(ProgressCallback onProgress);
    QCoro::Task<CommandResult<std::string>> getSessionName(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<SessionAudioFormat>> getSessionAudioFormat(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<SampleRate>> getSessionSampleRate(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<BitDepth>> getSessionBitDepth(ProgressCallback onProgress) override;
    // The filters, page limit and page offset are each optional and independent of one another.
    QCoro::Task<CommandResult<std::vector<FileLocation>>> getFileLocations(std::optional<std::vector<FileLocationTypeFilter>> filters, std::optional<std::int64_t> pageLimit, std::optional<std::int64_t> pageOffset, ProgressCallback onProgress) override;

    // ---- transport, modes and tempo ----
    QCoro::Task<CommandResult<TransportState>> getTransportState(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> startPlayback(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> stopPlayback(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> startRecording(TransportState transportState, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> stopRecording(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::vector<PlaybackMode>>> getPlaybackMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<RecordMode>> getRecordMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enableLoopPlayback(bool enable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<double>> getTempo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTempo(double tempo, bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setCountoffBars(std::int64_t countoffBars, ProgressCallback onProgress) override;

    // ---- timeline, selection and navigation ----
    QCoro::Task<CommandResult<TimelineSelection>> getTimelineSelection(TimelineLocationType type, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTimelineSelection(TimelineSelection selection, ProgressCallback onProgress) override;
    // A TimelineLocation passed through ProToolsSDKUtils::timelineLocationToPtsl reaches PTSL as
    // its own toString text together with its kind, with no conversion of the text.
    QCoro::Task<CommandResult<void>> setTimelineStartLocation(TimelineLocation location, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTimelineEndLocation(TimelineLocation location, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPreRollDuration(TimelineLocation duration, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPostRollDuration(TimelineLocation duration, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enablePreRoll(bool enable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enablePostRoll(bool enable, ProgressCallback onProgress) override;
    // The end is optional, so a marker may be given only a start.
    QCoro::Task<CommandResult<void>> createMarker(std::string name, TimelineLocation startPosition, std::optional<TimelineLocation> endPosition, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::vector<Marker>>> getMarkers(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setMainCounterFormat(TimelineLocationType type, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> navigateToSessionStart(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> navigateToNextRegion(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> zoomInTimeline(ZoomDimension dimension, std::int64_t steps, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> zoomOutTimeline(ZoomDimension dimension, std::int64_t steps, ProgressCallback onProgress) override;

    // ---- tracks ----
    QCoro::Task<CommandResult<std::vector<Track>>> getTracks(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createTrack(std::string trackName, TrackType trackType, TrackFormat format, Timebase timebase, ProgressCallback onProgress) override;
    // This and recordEnableTracks take a single name string, while most of the other track
    // operations take a Names list.
    QCoro::Task<CommandResult<void>> deleteTracks(std::string trackName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> renameTrack(std::string currentName, std::string newName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectTracksByName(Names trackNames, bool select, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> soloTracks(Names trackNames, bool solo, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> muteTracks(Names trackNames, bool mute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> recordEnableTracks(std::string trackName, TrackType trackType, bool recordEnable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> recordSafeEnableTracks(Names trackNames, bool recordSafe, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksActive(Names trackNames, bool active, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksFrozen(Names trackNames, bool frozen, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksInputMonitor(Names trackNames, bool enabled, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksOpen(Names trackNames, bool open, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksShown(Names trackNames, bool shown, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTrackVolume(std::string trackName, TrackType trackType, double volume, bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTrackPan(std::string trackName, TrackType trackType, std::vector<double> pan, bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setInputForTrack(std::string trackName, std::string inputName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setOutputForTrack(std::string trackName, std::string outputName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::string>> getTrackInput(std::string trackName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> loadTrackPreset(std::string trackName, TrackType trackType, std::string presetFile, std::vector<Track> tracks, ProgressCallback onProgress) override;
    // Yields an Insert, the same type loadPlugin takes as its position. removePlugin and
    // setPluginPreset take the position as a string, and the bus operations take it as an integer.
    QCoro::Task<CommandResult<Insert>> findFirstFreeInsertSlot(std::string trackName, TrackType trackType, std::optional<std::string> insertGroup, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createPlaylist(std::string trackName, std::string playlistName, ProgressCallback onProgress) override;

    // ---- editing and clips ----
    QCoro::Task<CommandResult<EditMode>> getEditMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditMode(EditMode editMode, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<EditTool>> getEditTool(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditTool(EditTool editTool, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<EditModeOptions>> getEditModeOptions(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditModeOption(EditModeOption option, bool value, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> copy(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> cut(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> paste(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> clear(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> undo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> redo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> duplicateSelection(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> repeatSelection(std::int64_t count, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> quantizeClip(std::string clipName, ClipQuantizeOptions quantizeOptions, ProgressCallback onProgress) override;
    // If a GetClipList answer is read with decodeClipListText, a single odd item makes it give
    // nothing rather than a shorter list, so a reader using it needs another way to decode the
    // answer.
    QCoro::Task<CommandResult<std::vector<Clip>>> getClipList(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectClipByName(std::string clipName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectSongStartToEnd(ProgressCallback onProgress) override;

    // ---- bounce and export ----
    QCoro::Task<CommandResult<std::string>> bounceTrack(std::string trackName, TrackBounceParams params, ProgressCallback onProgress) override;
    // When the parameters go through createExportMixRequestBody, the file lands in the session
    // folder, interleaved false means mono, and only MP3 carries encoding options.
    QCoro::Task<CommandResult<void>> exportMix(ExportMixParameters parameters, ProgressCallback onProgress) override;

    // ---- plug-ins, buses, click and monitoring ----
    QCoro::Task<CommandResult<void>> loadPlugin(std::string trackName, TrackType trackType, Insert position, Plugin plugin, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> removePlugin(std::string trackName, TrackType trackType, std::string position, std::string pluginName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPluginPreset(std::string presetName, std::string pluginName, std::string trackName, TrackType trackType, std::string position, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> removeBus(std::string trackName, TrackType trackType, std::int64_t position, std::int64_t busNumber, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setBusLevel(std::string trackName, TrackType trackType, std::int64_t position, std::int64_t busNumber, double level, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createClickTrack(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> updateClick(std::string trackName, std::string presetName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::string>> getMonitorOutputPath(ProgressCallback onProgress) override;

private:
    // Shared with the service container; read only when a session is created.
    std::shared_ptr<DawAppSettingsProvider> m_settings;
};

} // namespace tandrel
