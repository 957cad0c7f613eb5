#pragma once

#include "daw/commands/DAWFacade.h"

#include "core/json/Json.h"

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tandrel::test {

// One call the fake received: the operation's name and its arguments (without the progress
// callback) as JSON: enums by name, values by their JSON form.
struct FakeCall {
    // Kept as a plain string so it can be compared with the names passed to script() and always()
    // and with the entries of operations().
    std::string operation;
    // Arguments are held as one Json value, so two calls compare equal only if their whole
    // argument JSON matches.
    Json arguments;

    // Defaulted equality compares operation and then arguments member by member, so a test can
    // compare a recorded call with an expected FakeCall built in place.
    bool operator==(const FakeCall&) const = default;
};

// How the fake answers one call. Progress values are reported through the call's callback,
// in order, before the answer.
struct FakeAnswer {
    // value is a success that carries a value (possibly the default), emptySuccess is a success
    // with no value at all, failure is an error carried in the result and exception is an error
    // that is thrown.
    enum class Kind { value, emptySuccess, failure, exception };

    // The default Kind together with an empty value is exactly what success() returns. A
    // value-initialized FakeAnswer therefore means "succeed with the default".
    Kind kind = Kind::value;
    std::any value; // the operation's value type exactly; empty: the fake's default value
    // Only read for the failure and exception kinds; the factory functions leave it empty for the
    // others.
    std::string message; // the failure's error, or the exception's text
    // Empty means no progress is reported before the answer. For example, {0.25, 1.0} yields two
    // progress reports in that order.
    std::vector<double> progress;

    // Success with this value (its type must be the operation's value type).
    template <class T>
    static FakeAnswer withValue(T value)
    {
        // T is deduced from the argument by value, and that deduced type is what goes into the
        // std::any. So withValue(120) stores an int and withValue("x") stores a const char*. For
        // an operation whose value type is double or std::string, pass 120.0 or std::string{"x"}
        // instead.
        FakeAnswer answer;
        answer.value = std::move(value);
        return answer;
    }
    // Success with the fake's default value.
    static FakeAnswer success() { return {}; }
    // Success without any value (a query whose result is absent).
    static FakeAnswer successWithoutValue()
    {
        FakeAnswer answer;
        // The value stays empty as in success(), but the Kind tells the two apart: success() means
        // the default value, while this means no value.
        answer.kind = Kind::emptySuccess;
        return answer;
    }
    // The operation reports an error in its result, carrying this text. Use exception() for the
    // thrown form instead.
    static FakeAnswer failure(std::string error)
    {
        FakeAnswer answer;
        answer.kind = Kind::failure;
        answer.message = std::move(error);
        return answer;
    }
    // The operation raises an AppError with this text.
    static FakeAnswer exception(std::string message)
    {
        FakeAnswer answer;
        answer.kind = Kind::exception;
        // The text is stored in the same field that failure() uses; only kind distinguishes how it
        // is surfaced.
        answer.message = std::move(message);
        return answer;
    }

    // Rvalue-qualified, so it chains only on a temporary, as in
    // FakeAnswer::success().reportingProgress({0.5, 1.0}). A named answer needs
    // std::move(answer).reportingProgress(...). Passing the result straight to script() or
    // always() moves it into their by-value parameter.
    FakeAnswer&& reportingProgress(std::vector<double> values) &&
    {
        // Replaces any progress list set earlier rather than appending to it.
        progress = std::move(values);
        return std::move(*this);
    }
};

// A DAWFacade for tests: records every call and answers at once from a script. Without a script
// every operation succeeds with a plain default value (tempo 120, transport stopped, empty lists,
// a 1|1|0 selection, ...).
class RecordingDAWFacade : public DAWFacade {
public:
    // Answers the next call of the operation; several are used in the order given.
    void script(const std::string& operation, FakeAnswer answer);
    // Answers every call of the operation once the scripted ones are used up.
    void always(const std::string& operation, FakeAnswer answer);

    // Returned by reference to the live log, so a reference kept by the test also shows calls made
    // after it was taken and is emptied by clearCalls().
    const std::vector<FakeCall>& calls() const { return m_calls; }
    // The operations called, in order.
    std::vector<std::string> operations() const;
    // Empties only the call log. Scripted queues and standing answers stay as they were, so a test
    // can clear the log between phases without registering its answers again.
    void clearCalls() { m_calls.clear(); }

    // Called with each call as it arrives, before it is answered.
    std::function<void(const FakeCall&)> onCall;

    // What init() returns.
    bool initResult = true;

    // Unlike the operations below, this is a plain synchronous function, not a task, and it takes
    // no progress callback.
    bool init() override;
    // Every override from here on has the same shape: a QCoro task yielding CommandResult<T>, with
    // a ProgressCallback as the last parameter. This matches the private answer<T> helper, where T
    // is the operation's value type.
    QCoro::Task<CommandResult<bool>> registerConnection(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<bool>> isHostReady(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::string>> getAudioEngine(ProgressCallback onProgress) override;
    // Operations yielding CommandResult<void> have no value type. For them, withValue has nothing
    // to match, and only success(), successWithoutValue(), failure() and exception() describe an
    // answer.
    QCoro::Task<CommandResult<void>> createSession(CreateSessionParams params, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> openSession(std::string sessionPath, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> openLastSession(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> closeSession(bool saveOnClose, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> saveSession(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> saveSessionAs(std::string sessionSaveAsName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::string>> getSessionName(ProgressCallback onProgress) override;
    // The value type here is SessionAudioFormat. A withValue answer for this operation must hold
    // exactly that type.
    QCoro::Task<CommandResult<SessionAudioFormat>> getSessionAudioFormat(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<SampleRate>> getSessionSampleRate(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<BitDepth>> getSessionBitDepth(ProgressCallback onProgress) override;
    // The optional filters and paging arguments are all recorded in the call's JSON arguments
    // alongside the other parameters.
    QCoro::Task<CommandResult<std::vector<FileLocation>>>
    getFileLocations(std::optional<std::vector<FileLocationTypeFilter>> filters, std::optional<std::int64_t> pageLimit,
                     std::optional<std::int64_t> pageOffset, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<TransportState>> getTransportState(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> startPlayback(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> stopPlayback(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> startRecording(TransportState transportState,
                                                    ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> stopRecording(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::vector<PlaybackMode>>> getPlaybackMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<RecordMode>> getRecordMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enableLoopPlayback(bool enable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<double>> getTempo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTempo(double tempo, bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setCountoffBars(std::int64_t countoffBars, ProgressCallback onProgress) override;
    // The value type is TimelineSelection, whether or not a value is scripted; the class comment
    // gives the default as a 1|1|0 selection.
    QCoro::Task<CommandResult<TimelineSelection>> getTimelineSelection(TimelineLocationType type,
                                                                       ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTimelineSelection(TimelineSelection selection,
                                                          ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTimelineStartLocation(TimelineLocation location,
                                                              ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTimelineEndLocation(TimelineLocation location,
                                                            ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPreRollDuration(TimelineLocation duration,
                                                        ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPostRollDuration(TimelineLocation duration,
                                                         ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enablePreRoll(bool enable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> enablePostRoll(bool enable, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createMarker(std::string name, TimelineLocation startPosition,
                                                  std::optional<TimelineLocation> endPosition,
                                                  ProgressCallback onProgress) override;
    // Returns a vector of Marker. An answer for it must hold std::vector<Marker> itself, not a
    // single Marker or any other container.
    QCoro::Task<CommandResult<std::vector<Marker>>> getMarkers(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setMainCounterFormat(TimelineLocationType type,
                                                          ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> navigateToSessionStart(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> navigateToNextRegion(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> zoomInTimeline(ZoomDimension dimension, std::int64_t steps,
                                                    ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> zoomOutTimeline(ZoomDimension dimension, std::int64_t steps,
                                                     ProgressCallback onProgress) override;
    // Like the other list queries, this answers with an empty list unless a value is scripted. A
    // scripted value must be a std::vector<Track>.
    QCoro::Task<CommandResult<std::vector<Track>>> getTracks(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createTrack(std::string trackName, TrackType trackType, TrackFormat format,
                                                 Timebase timebase, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> deleteTracks(std::string trackName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> renameTrack(std::string currentName, std::string newName,
                                                 ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectTracksByName(Names trackNames, bool select,
                                                        ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> soloTracks(Names trackNames, bool solo, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> muteTracks(Names trackNames, bool mute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> recordEnableTracks(std::string trackName, TrackType trackType, bool recordEnable,
                                                        ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> recordSafeEnableTracks(Names trackNames, bool recordSafe,
                                                            ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksActive(Names trackNames, bool active,
                                                     ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksFrozen(Names trackNames, bool frozen,
                                                     ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksInputMonitor(Names trackNames, bool enabled,
                                                           ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksOpen(Names trackNames, bool open, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTracksShown(Names trackNames, bool shown, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTrackVolume(std::string trackName, TrackType trackType, double volume,
                                                    bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setTrackPan(std::string trackName, TrackType trackType, std::vector<double> pan,
                                                 bool absolute, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setInputForTrack(std::string trackName, std::string inputName,
                                                      ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setOutputForTrack(std::string trackName, std::string outputName,
                                                       ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::string>> getTrackInput(std::string trackName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> loadTrackPreset(std::string trackName, TrackType trackType, std::string presetFile,
                                                     std::vector<Track> tracks, ProgressCallback onProgress) override;
    // The value type is Insert. Scripting successWithoutValue() here models a query whose result
    // is absent, separately from a failure.
    QCoro::Task<CommandResult<Insert>> findFirstFreeInsertSlot(std::string trackName, TrackType trackType,
                                                               std::optional<std::string> insertGroup,
                                                               ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createPlaylist(std::string trackName, std::string playlistName,
                                                    ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<EditMode>> getEditMode(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditMode(EditMode editMode, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<EditTool>> getEditTool(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditTool(EditTool editTool, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<EditModeOptions>> getEditModeOptions(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setEditModeOption(EditModeOption option, bool value,
                                                       ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> copy(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> cut(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> paste(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> clear(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> undo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> redo(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> duplicateSelection(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> repeatSelection(std::int64_t count, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> quantizeClip(std::string clipName, ClipQuantizeOptions quantizeOptions,
                                                  ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<std::vector<Clip>>> getClipList(std::optional<std::int64_t> limit,
                                                              std::optional<std::int64_t> offset,
                                                              ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectClipByName(std::string clipName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> selectSongStartToEnd(ProgressCallback onProgress) override;
    // Yields a std::string. A scripted value built from a string literal must be wrapped as
    // std::string so that it matches this type exactly.
    QCoro::Task<CommandResult<std::string>> bounceTrack(std::string trackName, TrackBounceParams params,
                                                        ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> exportMix(ExportMixParameters parameters, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> loadPlugin(std::string trackName, TrackType trackType, Insert position,
                                                Plugin plugin, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> removePlugin(std::string trackName, TrackType trackType, std::string position,
                                                  std::string pluginName, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setPluginPreset(std::string presetName, std::string pluginName,
                                                     std::string trackName, TrackType trackType, std::string position,
                                                     ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> removeBus(std::string trackName, TrackType trackType, std::int64_t position,
                                               std::int64_t busNumber, ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> setBusLevel(std::string trackName, TrackType trackType, std::int64_t position,
                                                 std::int64_t busNumber, double level,
                                                 ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> createClickTrack(ProgressCallback onProgress) override;
    QCoro::Task<CommandResult<void>> updateClick(std::string trackName, std::string presetName,
                                                 ProgressCallback onProgress) override;
    // The last override. Like every other query, its answer is governed by the same script and
    // always tables as the rest.
    QCoro::Task<CommandResult<std::string>> getMonitorOutputPath(ProgressCallback onProgress) override;

private:
    // Templated on the operation's value type T. It takes the operation name and its arguments
    // already converted to JSON, which make up one FakeCall, plus the caller's progress callback.
    template <class T>
    QCoro::Task<CommandResult<T>> answer(std::string operation, Json arguments, ProgressCallback onProgress);

    // Picks the FakeAnswer for one call of the operation. It takes the arguments as well as the
    // name and returns the answer by value.
    FakeAnswer take(const std::string& operation, Json arguments);

    // Calls in arrival order. Repeated identical calls are each kept, never merged.
    std::vector<FakeCall> m_calls;
    // One queue per operation name so that answers are used from the front in the order script()
    // added them. Keys are compared exactly, case included, so a misspelled name leaves its
    // answers unused by the real operation.
    std::map<std::string, std::deque<FakeAnswer>> m_scripted;
    // A single answer per operation name. Unlike the queued entries, it is not consumed when used.
    std::map<std::string, FakeAnswer> m_standing;
};

} // namespace tandrel::test
