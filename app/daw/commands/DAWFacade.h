/*
 * Declares the abstract interface the command layer drives a DAW through, with one pure virtual
 * method per operation, grouped by area. Concrete commands hold it through a shared_ptr, and their
 * run() forwards the command's stored arguments plus its progress callback to a single method
 * here, as RemoveBusCommand and SetBusLevelCommand do. A query completes with its value type,
 * taken from daw/values or a plain string, bool or number; an action completes with
 * CommandResult<void>. Each method returns a QCoro::Task, so the caller must co_await it to get
 * the result.
 */
#pragma once

#include "daw/commands/CommandResult.h"
#include "daw/commands/ProgressCallback.h"

#include "daw/values/BitDepth.h"
#include "daw/values/Clip.h"
#include "daw/values/ClipQuantizeOptions.h"
#include "daw/values/CreateSessionParams.h"
#include "daw/values/EditMode.h"
#include "daw/values/EditModeOption.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/EditTool.h"
#include "daw/values/ExportMixParameters.h"
#include "daw/values/FileLocation.h"
#include "daw/values/FileLocationTypeFilter.h"
#include "daw/values/Insert.h"
#include "daw/values/Marker.h"
#include "daw/values/PlaybackMode.h"
#include "daw/values/Plugin.h"
#include "daw/values/RecordMode.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/Timebase.h"
#include "daw/values/TimelineLocation.h"
#include "daw/values/TimelineLocationType.h"
#include "daw/values/TimelineSelection.h"
#include "daw/values/Track.h"
#include "daw/values/TrackBounceParams.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"
#include "daw/values/TransportState.h"
#include "daw/values/ZoomDimension.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// Everything the command layer can ask of a digital audio workstation. Every operation but
// init() completes with a CommandResult (a DAW failure is a failure result, never an exception)
// and takes a progress callback last. Arguments are taken by value: implementations are
// coroutines that keep them across suspensions.
class DAWFacade {
public:
    using Names = std::vector<std::string>;

    // Virtual, so an implementation can be destroyed through the DAWFacade pointer that commands
    // share.
    virtual ~DAWFacade() = default;

    // ---- connection and host ----
    // True when the DAW bridge is ready.
    virtual bool init() = 0;
    // A failed registration is a success whose value is false.
    virtual QCoro::Task<CommandResult<bool>> registerConnection(ProgressCallback onProgress) = 0;
    // A host that is not ready is a success whose value is false.
    virtual QCoro::Task<CommandResult<bool>> isHostReady(ProgressCallback onProgress) = 0;
    // The engine comes back as free text; the interface sets no format or set of values for it.
    virtual QCoro::Task<CommandResult<std::string>> getAudioEngine(ProgressCallback onProgress) = 0;

    // ---- session ----
    virtual QCoro::Task<CommandResult<void>> createSession(CreateSessionParams params, ProgressCallback onProgress) = 0;
    // The path is handed over as given; nothing at this level checks that it exists or names a
    // session.
    virtual QCoro::Task<CommandResult<void>> openSession(std::string sessionPath, ProgressCallback onProgress) = 0;
    // Takes no path, unlike openSession.
    virtual QCoro::Task<CommandResult<void>> openLastSession(ProgressCallback onProgress) = 0;
    // saveOnClose is the only choice the caller makes; closing and saving are one call.
    virtual QCoro::Task<CommandResult<void>> closeSession(bool saveOnClose, ProgressCallback onProgress) = 0;
    // Saves under the current name, while saveSessionAs takes a new one.
    virtual QCoro::Task<CommandResult<void>> saveSession(ProgressCallback onProgress) = 0;
    // Takes a name, not a full path as openSession does.
    virtual QCoro::Task<CommandResult<void>> saveSessionAs(std::string sessionSaveAsName, ProgressCallback onProgress)
        = 0;
    // The name as plain text; the format and rate queries below return typed values instead.
    virtual QCoro::Task<CommandResult<std::string>> getSessionName(ProgressCallback onProgress) = 0;
    // One value for the whole session's audio format, separate from its rate and depth.
    virtual QCoro::Task<CommandResult<SessionAudioFormat>> getSessionAudioFormat(ProgressCallback onProgress) = 0;
    // A SampleRate value, not a raw number, so callers compare against that type.
    virtual QCoro::Task<CommandResult<SampleRate>> getSessionSampleRate(ProgressCallback onProgress) = 0;
    // A BitDepth value, the counterpart of getSessionSampleRate.
    virtual QCoro::Task<CommandResult<BitDepth>> getSessionBitDepth(ProgressCallback onProgress) = 0;
    // All three filters are optional: an empty filters optional differs from an empty vector, and
    // the two paging values are plain int64 with no range enforced here, so one call may return
    // just one page of locations.
    virtual QCoro::Task<CommandResult<std::vector<FileLocation>>>
    getFileLocations(std::optional<std::vector<FileLocationTypeFilter>> filters, std::optional<std::int64_t> pageLimit,
                     std::optional<std::int64_t> pageOffset, ProgressCallback onProgress)
        = 0;

    // ---- transport, modes and tempo ----
    virtual QCoro::Task<CommandResult<TransportState>> getTransportState(ProgressCallback onProgress) = 0;
    // Takes no position; playback starts from wherever the DAW's transport stands.
    virtual QCoro::Task<CommandResult<void>> startPlayback(ProgressCallback onProgress) = 0;
    // Stops playback; it takes no state, unlike startRecording.
    virtual QCoro::Task<CommandResult<void>> stopPlayback(ProgressCallback onProgress) = 0;
    // transportState: the state read just before.
    virtual QCoro::Task<CommandResult<void>> startRecording(TransportState transportState, ProgressCallback onProgress)
        = 0;
    // Needs no transport state, unlike startRecording.
    virtual QCoro::Task<CommandResult<void>> stopRecording(ProgressCallback onProgress) = 0;
    // Returns a list, so more than one playback mode can be reported at once.
    virtual QCoro::Task<CommandResult<std::vector<PlaybackMode>>> getPlaybackMode(ProgressCallback onProgress) = 0;
    // A single RecordMode, unlike the list getPlaybackMode returns.
    virtual QCoro::Task<CommandResult<RecordMode>> getRecordMode(ProgressCallback onProgress) = 0;
    // One call both turns looping on and off, by enable.
    virtual QCoro::Task<CommandResult<void>> enableLoopPlayback(bool enable, ProgressCallback onProgress) = 0;
    // Beats per minute.
    virtual QCoro::Task<CommandResult<double>> getTempo(ProgressCallback onProgress) = 0;
    // absolute false: change the tempo by this amount.
    virtual QCoro::Task<CommandResult<void>> setTempo(double tempo, bool absolute, ProgressCallback onProgress) = 0;
    // A plain int64 bar count; no range is checked at this level.
    virtual QCoro::Task<CommandResult<void>> setCountoffBars(std::int64_t countoffBars, ProgressCallback onProgress)
        = 0;

    // ---- timeline, selection and navigation ----
    virtual QCoro::Task<CommandResult<TimelineSelection>> getTimelineSelection(TimelineLocationType type,
                                                                               ProgressCallback onProgress)
        = 0;
    // Takes the whole selection in one value, the counterpart of getTimelineSelection, which needs
    // a TimelineLocationType to read one.
    virtual QCoro::Task<CommandResult<void>> setTimelineSelection(TimelineSelection selection,
                                                                  ProgressCallback onProgress)
        = 0;
    // Sets the start on its own; setTimelineEndLocation sets the other end in a separate call.
    virtual QCoro::Task<CommandResult<void>> setTimelineStartLocation(TimelineLocation location,
                                                                      ProgressCallback onProgress)
        = 0;
    // The end counterpart of setTimelineStartLocation.
    virtual QCoro::Task<CommandResult<void>> setTimelineEndLocation(TimelineLocation location,
                                                                    ProgressCallback onProgress)
        = 0;
    // A length is carried in the same TimelineLocation type used for positions.
    virtual QCoro::Task<CommandResult<void>> setPreRollDuration(TimelineLocation duration, ProgressCallback onProgress)
        = 0;
    // The post-roll counterpart of setPreRollDuration; setting the length does not switch
    // post-roll on.
    virtual QCoro::Task<CommandResult<void>> setPostRollDuration(TimelineLocation duration, ProgressCallback onProgress)
        = 0;
    // Switching pre-roll on or off is separate from setting its length.
    virtual QCoro::Task<CommandResult<void>> enablePreRoll(bool enable, ProgressCallback onProgress) = 0;
    // The post-roll counterpart of enablePreRoll.
    virtual QCoro::Task<CommandResult<void>> enablePostRoll(bool enable, ProgressCallback onProgress) = 0;
    // endPosition is optional, so a marker may be given a start alone.
    virtual QCoro::Task<CommandResult<void>> createMarker(std::string name, TimelineLocation startPosition,
                                                          std::optional<TimelineLocation> endPosition,
                                                          ProgressCallback onProgress)
        = 0;
    // All markers in one list, with no paging, unlike getClipList.
    virtual QCoro::Task<CommandResult<std::vector<Marker>>> getMarkers(ProgressCallback onProgress) = 0;
    // Reuses TimelineLocationType, the same type getTimelineSelection takes.
    virtual QCoro::Task<CommandResult<void>> setMainCounterFormat(TimelineLocationType type,
                                                                  ProgressCallback onProgress)
        = 0;
    // Takes no target; it moves to the session start only.
    virtual QCoro::Task<CommandResult<void>> navigateToSessionStart(ProgressCallback onProgress) = 0;
    // Moves relative to the current position; no region is named.
    virtual QCoro::Task<CommandResult<void>> navigateToNextRegion(ProgressCallback onProgress) = 0;
    // dimension picks the axis, and steps is an int64 count of zoom steps, unchecked here.
    virtual QCoro::Task<CommandResult<void>> zoomInTimeline(ZoomDimension dimension, std::int64_t steps,
                                                            ProgressCallback onProgress)
        = 0;
    // The mirror of zoomInTimeline; the direction comes from the method, not from the sign of
    // steps.
    virtual QCoro::Task<CommandResult<void>> zoomOutTimeline(ZoomDimension dimension, std::int64_t steps,
                                                             ProgressCallback onProgress)
        = 0;

    // ---- tracks ----
    virtual QCoro::Task<CommandResult<std::vector<Track>>> getTracks(ProgressCallback onProgress) = 0;
    // The name is passed as given, with the three descriptors that fix the track's kind.
    virtual QCoro::Task<CommandResult<void>> createTrack(std::string trackName, TrackType trackType, TrackFormat format,
                                                         Timebase timebase, ProgressCallback onProgress)
        = 0;
    // One track.
    virtual QCoro::Task<CommandResult<void>> deleteTracks(std::string trackName, ProgressCallback onProgress) = 0;
    // Tracks are addressed by name throughout this interface, with no separate id, so renaming
    // changes the key later calls must use.
    virtual QCoro::Task<CommandResult<void>> renameTrack(std::string currentName, std::string newName,
                                                         ProgressCallback onProgress)
        = 0;
    // select false: remove them from the selection.
    virtual QCoro::Task<CommandResult<void>> selectTracksByName(Names trackNames, bool select,
                                                                ProgressCallback onProgress)
        = 0;
    // One bool applies to every listed name; false takes solo off.
    virtual QCoro::Task<CommandResult<void>> soloTracks(Names trackNames, bool solo, ProgressCallback onProgress) = 0;
    // Same list-plus-flag form as soloTracks.
    virtual QCoro::Task<CommandResult<void>> muteTracks(Names trackNames, bool mute, ProgressCallback onProgress) = 0;
    // One track.
    virtual QCoro::Task<CommandResult<void>> recordEnableTracks(std::string trackName, TrackType trackType,
                                                                bool recordEnable, ProgressCallback onProgress)
        = 0;
    // Takes a list, unlike recordEnableTracks, which takes one track and its type.
    virtual QCoro::Task<CommandResult<void>> recordSafeEnableTracks(Names trackNames, bool recordSafe,
                                                                    ProgressCallback onProgress)
        = 0;
    // The flag turns all listed tracks active or inactive together.
    virtual QCoro::Task<CommandResult<void>> setTracksActive(Names trackNames, bool active, ProgressCallback onProgress)
        = 0;
    // Same list-plus-flag form; false unfreezes.
    virtual QCoro::Task<CommandResult<void>> setTracksFrozen(Names trackNames, bool frozen, ProgressCallback onProgress)
        = 0;
    // enabled applies to every listed track's input monitoring.
    virtual QCoro::Task<CommandResult<void>> setTracksInputMonitor(Names trackNames, bool enabled,
                                                                   ProgressCallback onProgress)
        = 0;
    // Opens or closes all listed tracks by one flag.
    virtual QCoro::Task<CommandResult<void>> setTracksOpen(Names trackNames, bool open, ProgressCallback onProgress)
        = 0;
    // Shows or hides all listed tracks by one flag.
    virtual QCoro::Task<CommandResult<void>> setTracksShown(Names trackNames, bool shown, ProgressCallback onProgress)
        = 0;
    // Takes the track type beside the name, unlike the list setters above; the units and range of
    // volume are not fixed at this level.
    virtual QCoro::Task<CommandResult<void>> setTrackVolume(std::string trackName, TrackType trackType, double volume,
                                                            bool absolute, ProgressCallback onProgress)
        = 0;
    // One value for mono, two for stereo.
    virtual QCoro::Task<CommandResult<void>> setTrackPan(std::string trackName, TrackType trackType,
                                                         std::vector<double> pan, bool absolute,
                                                         ProgressCallback onProgress)
        = 0;
    // Both the track and the input are named by plain strings.
    virtual QCoro::Task<CommandResult<void>> setInputForTrack(std::string trackName, std::string inputName,
                                                              ProgressCallback onProgress)
        = 0;
    // The output counterpart of setInputForTrack.
    virtual QCoro::Task<CommandResult<void>> setOutputForTrack(std::string trackName, std::string outputName,
                                                               ProgressCallback onProgress)
        = 0;
    // The input's name.
    virtual QCoro::Task<CommandResult<std::string>> getTrackInput(std::string trackName, ProgressCallback onProgress)
        = 0;
    // tracks: the session's tracks read before; may be empty.
    virtual QCoro::Task<CommandResult<void>> loadTrackPreset(std::string trackName, TrackType trackType,
                                                             std::string presetFile, std::vector<Track> tracks,
                                                             ProgressCallback onProgress)
        = 0;
    // Returns an Insert, the same type loadPlugin takes as its position, so the result can be
    // passed straight on; insertGroup may be left empty.
    virtual QCoro::Task<CommandResult<Insert>> findFirstFreeInsertSlot(std::string trackName, TrackType trackType,
                                                                       std::optional<std::string> insertGroup,
                                                                       ProgressCallback onProgress)
        = 0;
    // Both the track and the new playlist are named by plain strings.
    virtual QCoro::Task<CommandResult<void>> createPlaylist(std::string trackName, std::string playlistName,
                                                            ProgressCallback onProgress)
        = 0;

    // ---- editing and clips ----
    virtual QCoro::Task<CommandResult<EditMode>> getEditMode(ProgressCallback onProgress) = 0;
    // The counterpart of getEditMode.
    virtual QCoro::Task<CommandResult<void>> setEditMode(EditMode editMode, ProgressCallback onProgress) = 0;
    // Reads the current tool as an EditTool value.
    virtual QCoro::Task<CommandResult<EditTool>> getEditTool(ProgressCallback onProgress) = 0;
    // The counterpart of getEditTool.
    virtual QCoro::Task<CommandResult<void>> setEditTool(EditTool editTool, ProgressCallback onProgress) = 0;
    // Reads all options in one EditModeOptions value.
    virtual QCoro::Task<CommandResult<EditModeOptions>> getEditModeOptions(ProgressCallback onProgress) = 0;
    // Sets one option at a time, while getEditModeOptions reads them all at once.
    virtual QCoro::Task<CommandResult<void>> setEditModeOption(EditModeOption option, bool value,
                                                               ProgressCallback onProgress)
        = 0;
    // Takes no target; what it copies is left to the DAW's own selection.
    virtual QCoro::Task<CommandResult<void>> copy(ProgressCallback onProgress) = 0;
    // Like copy, acts on the DAW's current selection.
    virtual QCoro::Task<CommandResult<void>> cut(ProgressCallback onProgress) = 0;
    // Takes no position; where it pastes is left to the DAW's state.
    virtual QCoro::Task<CommandResult<void>> paste(ProgressCallback onProgress) = 0;
    // Like cut, acts on the DAW's current selection.
    virtual QCoro::Task<CommandResult<void>> clear(ProgressCallback onProgress) = 0;
    // Takes no step count; one call per undo.
    virtual QCoro::Task<CommandResult<void>> undo(ProgressCallback onProgress) = 0;
    // The counterpart of undo, also one step per call.
    virtual QCoro::Task<CommandResult<void>> redo(ProgressCallback onProgress) = 0;
    // Takes no count, while repeatSelection takes one.
    virtual QCoro::Task<CommandResult<void>> duplicateSelection(ProgressCallback onProgress) = 0;
    // count is a plain int64, unchecked here.
    virtual QCoro::Task<CommandResult<void>> repeatSelection(std::int64_t count, ProgressCallback onProgress) = 0;
    // Clips are addressed by name, like tracks.
    virtual QCoro::Task<CommandResult<void>> quantizeClip(std::string clipName, ClipQuantizeOptions quantizeOptions,
                                                          ProgressCallback onProgress)
        = 0;
    // limit and offset are optional, the same paging form getFileLocations uses under other names.
    virtual QCoro::Task<CommandResult<std::vector<Clip>>>
    getClipList(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, ProgressCallback onProgress) = 0;
    // Selects by name; the shown interface returns no selection.
    virtual QCoro::Task<CommandResult<void>> selectClipByName(std::string clipName, ProgressCallback onProgress) = 0;
    // Takes no bounds; the range is set by the DAW.
    virtual QCoro::Task<CommandResult<void>> selectSongStartToEnd(ProgressCallback onProgress) = 0;

    // ---- bounce and export ----
    // The path of the bounced file.
    virtual QCoro::Task<CommandResult<std::string>> bounceTrack(std::string trackName, TrackBounceParams params,
                                                                ProgressCallback onProgress)
        = 0;
    // All export settings travel in one ExportMixParameters value.
    virtual QCoro::Task<CommandResult<void>> exportMix(ExportMixParameters parameters, ProgressCallback onProgress) = 0;

    // ---- plug-ins, buses, click and monitoring ----
    virtual QCoro::Task<CommandResult<void>> loadPlugin(std::string trackName, TrackType trackType, Insert position,
                                                        Plugin plugin, ProgressCallback onProgress)
        = 0;
    // position here is a string, not the Insert that loadPlugin takes, so a caller holding an
    // Insert must turn it into this string form.
    virtual QCoro::Task<CommandResult<void>> removePlugin(std::string trackName, TrackType trackType,
                                                          std::string position, std::string pluginName,
                                                          ProgressCallback onProgress)
        = 0;
    // The argument order differs from the other methods: presetName and pluginName come before
    // trackName, and all four names are strings, so swapping them still compiles.
    virtual QCoro::Task<CommandResult<void>> setPluginPreset(std::string presetName, std::string pluginName,
                                                             std::string trackName, TrackType trackType,
                                                             std::string position, ProgressCallback onProgress)
        = 0;
    // Here position is an int64, not the string the plugin methods use; busNumber picks a bus at
    // that position.
    virtual QCoro::Task<CommandResult<void>> removeBus(std::string trackName, TrackType trackType,
                                                       std::int64_t position, std::int64_t busNumber,
                                                       ProgressCallback onProgress)
        = 0;
    // The same track, type, position and bus addressing as removeBus, plus the level to set.
    virtual QCoro::Task<CommandResult<void>> setBusLevel(std::string trackName, TrackType trackType,
                                                         std::int64_t position, std::int64_t busNumber, double level,
                                                         ProgressCallback onProgress)
        = 0;
    // Takes no arguments; CreateClickTrackCommand checks the existing tracks before calling it.
    virtual QCoro::Task<CommandResult<void>> createClickTrack(ProgressCallback onProgress) = 0;
    // Both the click track and the preset are named by strings.
    virtual QCoro::Task<CommandResult<void>> updateClick(std::string trackName, std::string presetName,
                                                         ProgressCallback onProgress)
        = 0;
    // The path comes back as plain text.
    virtual QCoro::Task<CommandResult<std::string>> getMonitorOutputPath(ProgressCallback onProgress) = 0;
};

} // namespace tandrel
