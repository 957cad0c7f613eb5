/*
 * Records every call made through the DAW facade interface and answers it from scripts kept per
 * operation. Each command method packs its arguments into a JSON object keyed by parameter name
 * and hands it to answer<T>. That function logs the call through take, reports any scripted
 * progress, then turns the chosen FakeAnswer into a thrown AppError, a failed result, an empty
 * success or a value. Answers queued with script are used first, in order, one per call. After
 * that the answer set with always is reused, and if there is none, FakeAnswer::success() applies.
 * Value answers that carry nothing fall back to defaultValue.
 */
#include "RecordingDAWFacade.h"

#include "FakeArgument.h"

#include "core/errors/AppError.h"

#include <stdexcept>

namespace tandrel::test {

namespace {

// Picks the result for a value answer that carries no value, chosen by return type; for strings,
// the operation name selects the text. Types not listed fall through to T{}, so vectors come back
// empty and bool operations such as isHostReady come back true.
template <class T>
T defaultValue(const std::string& operation)
{
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_same_v<T, double>)
        return 120.0;
    else if constexpr (std::is_same_v<T, std::string>) {
        // Keyed by operation name because several operations return strings but need different
        // texts; as a function-local static, it is built on first use.
        static const std::map<std::string, std::string> texts{
            {"getAudioEngine", "Core Audio"},    {"getSessionName", "Session"},      {"getTrackInput", "In 1-2"},
            {"getMonitorOutputPath", "Out 1-2"}, {"bounceTrack", "/tmp/bounce.wav"},
        };
        const auto it = texts.find(operation);
        // A string operation with no entry gets an empty string rather than an error.
        return it == texts.end() ? std::string() : it->second;
    } else if constexpr (std::is_same_v<T, TransportState>)
        return TransportState::stopped;
    else if constexpr (std::is_same_v<T, SessionAudioFormat>)
        return SessionAudioFormat::wav;
    else if constexpr (std::is_same_v<T, SampleRate>)
        return SampleRate::rate48000;
    else if constexpr (std::is_same_v<T, BitDepth>)
        return BitDepth::bit24;
    else if constexpr (std::is_same_v<T, RecordMode>)
        return RecordMode::normal;
    else if constexpr (std::is_same_v<T, EditMode>)
        return EditMode::slip;
    else if constexpr (std::is_same_v<T, EditTool>)
        return EditTool::selector;
    else if constexpr (std::is_same_v<T, Insert>)
        return Insert::A;
    else if constexpr (std::is_same_v<T, TimelineSelection>) {
        // All four locations sit at the bars-and-beats origin and both flags are false;
        // getTimelineSelection returns this for any location type it is asked for.
        const auto origin = TimelineLocation::origin(TimelineLocationType::barsBeats);
        return TimelineSelection(origin, origin, origin, origin, false, false);
    } else
        return T{};
}

} // namespace

// Adds an answer behind any already queued for the operation. Each call to that operation uses
// one, oldest first. For example, queuing false, a failure, then true for isHostReady makes the
// first three checks answer in that order, after which the standing or default answer applies.
void RecordingDAWFacade::script(const std::string& operation, FakeAnswer answer)
{
    m_scripted[operation].push_back(std::move(answer));
}

// Sets the answer used once the operation's queue is empty, replacing any earlier one. It is never
// used up, so every later call gets a copy. A queued answer still takes precedence, which lets a
// test put failures ahead of a standing success.
void RecordingDAWFacade::always(const std::string& operation, FakeAnswer answer)
{
    m_standing[operation] = std::move(answer);
}

// Names only, in call order, including calls whose answer then threw or failed; the arguments stay
// in m_calls.
std::vector<std::string> RecordingDAWFacade::operations() const
{
    std::vector<std::string> names;
    for (const auto& call : m_calls)
        names.push_back(call.operation);
    return names;
}

// Records the call and notifies onCall before looking up the answer, so the observer sees the call
// even when the answer throws, and sees it before the caller gets any result.
FakeAnswer RecordingDAWFacade::take(const std::string& operation, Json arguments)
{
    m_calls.push_back({operation, std::move(arguments)});
    if (onCall)
        onCall(m_calls.back());
    // A queue emptied by earlier calls counts as absent, so the standing answer takes over.
    auto scripted = m_scripted.find(operation);
    if (scripted != m_scripted.end() && !scripted->second.empty()) {
        // Moved out of the front of the queue, so each queued answer is used exactly once.
        auto answer = std::move(scripted->second.front());
        scripted->second.pop_front();
        return answer;
    }
    auto standing = m_standing.find(operation);
    // Copied rather than moved, so the standing answer stays in place for every later call.
    return standing != m_standing.end() ? standing->second : FakeAnswer::success();
}

// The parameters are taken by value so the coroutine frame owns its own copies, because callers
// pass temporaries such as freshly built Json objects.
template <class T>
QCoro::Task<CommandResult<T>> RecordingDAWFacade::answer(std::string operation, Json arguments,
                                                         ProgressCallback onProgress)
{
    const FakeAnswer reply = take(operation, std::move(arguments));
    // Every scripted progress fraction is reported in order before the outcome, even when the
    // answer then throws or fails; with no onProgress, the fractions are dropped.
    for (double fraction : reply.progress)
        if (onProgress)
            onProgress(fraction);
    switch (reply.kind) {
    case FakeAnswer::Kind::exception:
        // Thrown inside the coroutine, so it reaches whoever awaits the task; the controller tests
        // see it come out of connectToDaw.
        throw AppError(reply.message);
    case FakeAnswer::Kind::failure:
        co_return CommandResult<T>::failure(reply.message);
    // A success with no value: plain success for void operations, and a success holding nullopt
    // for value operations.
    case FakeAnswer::Kind::emptySuccess:
        if constexpr (std::is_void_v<T>)
            co_return CommandResult<T>::success();
        else
            co_return CommandResult<T>::success(std::nullopt);
    // Leaves the switch for the value handling below.
    case FakeAnswer::Kind::value:
        break;
    }
    if constexpr (std::is_void_v<T>) {
        co_return CommandResult<T>::success();
    } else {
        // A value answer with nothing stored gets defaultValue<T> for this operation.
        if (!reply.value.has_value())
            co_return CommandResult<T>::success(defaultValue<T>(operation));
        // The stored type must be exactly T, because std::any keeps the type it was given. An int
        // stored for getTempo's double, or a const char* for a string operation, throws
        // logic_error instead of converting.
        if (reply.value.type() != typeid(T))
            throw std::logic_error("Scripted value for " + operation + " is not of the operation's value type");
        co_return CommandResult<T>::success(std::any_cast<T>(reply.value));
    }
}

// Runs synchronously and outside the script queues. It records the call and notifies onCall as
// take does, but its answer comes only from initResult, so script or always for "init" has no
// effect.
bool RecordingDAWFacade::init()
{
    m_calls.push_back({"init", Json::object()});
    if (onCall)
        onCall(m_calls.back());
    return initResult;
}

// With nothing scripted, it answers success with true, the bool default, so connecting completes
// once the host reports ready.
QCoro::Task<CommandResult<bool>> RecordingDAWFacade::registerConnection(ProgressCallback onProgress)
{
    return answer<bool>("registerConnection", Json::object(), std::move(onProgress));
}

// Unscripted checks report true; the connection tests queue false values, failures or exceptions
// to shape a run of checks.
QCoro::Task<CommandResult<bool>> RecordingDAWFacade::isHostReady(ProgressCallback onProgress)
{
    return answer<bool>("isHostReady", Json::object(), std::move(onProgress));
}

// Unscripted, it returns the engine text from defaultValue's table.
QCoro::Task<CommandResult<std::string>> RecordingDAWFacade::getAudioEngine(ProgressCallback onProgress)
{
    return answer<std::string>("getAudioEngine", Json::object(), std::move(onProgress));
}

// The params are recorded as one nested object whose enum fields are written as their table names.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::createSession(CreateSessionParams params,
                                                                   ProgressCallback onProgress)
{
    return answer<void>("createSession", Json{{"params", fakeArgument(params)}}, std::move(onProgress));
}

// Records the path under sessionPath; unless scripted otherwise, the void result is plain success.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::openSession(std::string sessionPath, ProgressCallback onProgress)
{
    return answer<void>("openSession", Json{{"sessionPath", fakeArgument(sessionPath)}}, std::move(onProgress));
}

// Records an empty argument object; to make it fail, a failure or exception answer must be
// scripted.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::openLastSession(ProgressCallback onProgress)
{
    return answer<void>("openLastSession", Json::object(), std::move(onProgress));
}

// Records the save flag as a JSON boolean under saveOnClose.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::closeSession(bool saveOnClose, ProgressCallback onProgress)
{
    return answer<void>("closeSession", Json{{"saveOnClose", fakeArgument(saveOnClose)}}, std::move(onProgress));
}

// Records no arguments; unscripted, it succeeds with no value.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::saveSession(ProgressCallback onProgress)
{
    return answer<void>("saveSession", Json::object(), std::move(onProgress));
}

// The new name is recorded under sessionSaveAsName, which matches the parameter name, as every key
// here does.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::saveSessionAs(std::string sessionSaveAsName,
                                                                   ProgressCallback onProgress)
{
    return answer<void>("saveSessionAs", Json{{"sessionSaveAsName", fakeArgument(sessionSaveAsName)}},
                        std::move(onProgress));
}

// Defaults to the session name text from defaultValue's table.
QCoro::Task<CommandResult<std::string>> RecordingDAWFacade::getSessionName(ProgressCallback onProgress)
{
    return answer<std::string>("getSessionName", Json::object(), std::move(onProgress));
}

// Defaults to wav when no value is scripted.
QCoro::Task<CommandResult<SessionAudioFormat>> RecordingDAWFacade::getSessionAudioFormat(ProgressCallback onProgress)
{
    return answer<SessionAudioFormat>("getSessionAudioFormat", Json::object(), std::move(onProgress));
}

// Defaults to rate48000 when no value is scripted.
QCoro::Task<CommandResult<SampleRate>> RecordingDAWFacade::getSessionSampleRate(ProgressCallback onProgress)
{
    return answer<SampleRate>("getSessionSampleRate", Json::object(), std::move(onProgress));
}

// Defaults to bit24 when no value is scripted.
QCoro::Task<CommandResult<BitDepth>> RecordingDAWFacade::getSessionBitDepth(ProgressCallback onProgress)
{
    return answer<BitDepth>("getSessionBitDepth", Json::object(), std::move(onProgress));
}

// Each of the three optional arguments is recorded as null when absent, so a call without paging
// shows pageLimit as null rather than leaving the key out. The unscripted result is an empty list.
QCoro::Task<CommandResult<std::vector<FileLocation>>>
RecordingDAWFacade::getFileLocations(std::optional<std::vector<FileLocationTypeFilter>> filters,
                                     std::optional<std::int64_t> pageLimit, std::optional<std::int64_t> pageOffset,
                                     ProgressCallback onProgress)
{
    return answer<std::vector<FileLocation>>("getFileLocations",
                                             Json{{"filters", fakeArgument(filters)},
                                                  {"pageLimit", fakeArgument(pageLimit)},
                                                  {"pageOffset", fakeArgument(pageOffset)}},
                                             std::move(onProgress));
}

// Unscripted, it reports stopped.
QCoro::Task<CommandResult<TransportState>> RecordingDAWFacade::getTransportState(ProgressCallback onProgress)
{
    return answer<TransportState>("getTransportState", Json::object(), std::move(onProgress));
}

// Records no arguments; the outcome comes entirely from the scripted or standing answer.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::startPlayback(ProgressCallback onProgress)
{
    return answer<void>("startPlayback", Json::object(), std::move(onProgress));
}

// Same shape as startPlayback, but its own operation name keeps its queue and call count separate.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::stopPlayback(ProgressCallback onProgress)
{
    return answer<void>("stopPlayback", Json::object(), std::move(onProgress));
}

// The transport state is recorded by its enum table name, not its number.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::startRecording(TransportState transportState,
                                                                    ProgressCallback onProgress)
{
    return answer<void>("startRecording", Json{{"transportState", fakeArgument(transportState)}},
                        std::move(onProgress));
}

// Takes no arguments and records an empty object.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::stopRecording(ProgressCallback onProgress)
{
    return answer<void>("stopRecording", Json::object(), std::move(onProgress));
}

// defaultValue has no branch for a vector, so the unscripted answer is an empty list.
QCoro::Task<CommandResult<std::vector<PlaybackMode>>> RecordingDAWFacade::getPlaybackMode(ProgressCallback onProgress)
{
    return answer<std::vector<PlaybackMode>>("getPlaybackMode", Json::object(), std::move(onProgress));
}

// Defaults to normal when no value is scripted.
QCoro::Task<CommandResult<RecordMode>> RecordingDAWFacade::getRecordMode(ProgressCallback onProgress)
{
    return answer<RecordMode>("getRecordMode", Json::object(), std::move(onProgress));
}

// Records the flag under enable.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::enableLoopPlayback(bool enable, ProgressCallback onProgress)
{
    return answer<void>("enableLoopPlayback", Json{{"enable", fakeArgument(enable)}}, std::move(onProgress));
}

// Defaults to 120.0. A scripted value must be stored as a double to pass the type check in answer.
QCoro::Task<CommandResult<double>> RecordingDAWFacade::getTempo(ProgressCallback onProgress)
{
    return answer<double>("getTempo", Json::object(), std::move(onProgress));
}

// Records both the tempo number and the absolute flag, so a test can tell an absolute change from
// a relative one.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTempo(double tempo, bool absolute, ProgressCallback onProgress)
{
    return answer<void>("setTempo", Json{{"tempo", fakeArgument(tempo)}, {"absolute", fakeArgument(absolute)}},
                        std::move(onProgress));
}

// Records the bar count as a JSON integer.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setCountoffBars(std::int64_t countoffBars,
                                                                     ProgressCallback onProgress)
{
    return answer<void>("setCountoffBars", Json{{"countoffBars", fakeArgument(countoffBars)}}, std::move(onProgress));
}

// The requested location type is recorded, but the unscripted answer is the bars-and-beats origin
// selection from defaultValue in every case.
QCoro::Task<CommandResult<TimelineSelection>> RecordingDAWFacade::getTimelineSelection(TimelineLocationType type,
                                                                                       ProgressCallback onProgress)
{
    return answer<TimelineSelection>("getTimelineSelection", Json{{"type", fakeArgument(type)}}, std::move(onProgress));
}

// Records the whole selection under one key; unscripted, it succeeds.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTimelineSelection(TimelineSelection selection,
                                                                          ProgressCallback onProgress)
{
    return answer<void>("setTimelineSelection", Json{{"selection", fakeArgument(selection)}}, std::move(onProgress));
}

// The start and end setters both use the key location, so only the operation name tells them apart
// in the log.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTimelineStartLocation(TimelineLocation location,
                                                                              ProgressCallback onProgress)
{
    return answer<void>("setTimelineStartLocation", Json{{"location", fakeArgument(location)}}, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTimelineEndLocation(TimelineLocation location,
                                                                            ProgressCallback onProgress)
{
    return answer<void>("setTimelineEndLocation", Json{{"location", fakeArgument(location)}}, std::move(onProgress));
}

// Pre-roll and post-roll durations are both recorded under the key duration.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setPreRollDuration(TimelineLocation duration,
                                                                        ProgressCallback onProgress)
{
    return answer<void>("setPreRollDuration", Json{{"duration", fakeArgument(duration)}}, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setPostRollDuration(TimelineLocation duration,
                                                                         ProgressCallback onProgress)
{
    return answer<void>("setPostRollDuration", Json{{"duration", fakeArgument(duration)}}, std::move(onProgress));
}

// The pre-roll and post-roll switches are separate operations, each with its own script queue.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::enablePreRoll(bool enable, ProgressCallback onProgress)
{
    return answer<void>("enablePreRoll", Json{{"enable", fakeArgument(enable)}}, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::enablePostRoll(bool enable, ProgressCallback onProgress)
{
    return answer<void>("enablePostRoll", Json{{"enable", fakeArgument(enable)}}, std::move(onProgress));
}

// An absent end position is written as null, so a point marker and a range marker differ only in
// endPosition.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::createMarker(std::string name, TimelineLocation startPosition,
                                                                  std::optional<TimelineLocation> endPosition,
                                                                  ProgressCallback onProgress)
{
    return answer<void>("createMarker",
                        Json{{"name", fakeArgument(name)},
                             {"startPosition", fakeArgument(startPosition)},
                             {"endPosition", fakeArgument(endPosition)}},
                        std::move(onProgress));
}

// Unscripted, it returns an empty list.
QCoro::Task<CommandResult<std::vector<Marker>>> RecordingDAWFacade::getMarkers(ProgressCallback onProgress)
{
    return answer<std::vector<Marker>>("getMarkers", Json::object(), std::move(onProgress));
}

// Records the counter format by its enum name under type.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setMainCounterFormat(TimelineLocationType type,
                                                                          ProgressCallback onProgress)
{
    return answer<void>("setMainCounterFormat", Json{{"type", fakeArgument(type)}}, std::move(onProgress));
}

// Records only the operation name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::navigateToSessionStart(ProgressCallback onProgress)
{
    return answer<void>("navigateToSessionStart", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::navigateToNextRegion(ProgressCallback onProgress)
{
    return answer<void>("navigateToNextRegion", Json::object(), std::move(onProgress));
}

// Records the dimension by name and the step count as an integer.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::zoomInTimeline(ZoomDimension dimension, std::int64_t steps,
                                                                    ProgressCallback onProgress)
{
    return answer<void>("zoomInTimeline", Json{{"dimension", fakeArgument(dimension)}, {"steps", fakeArgument(steps)}},
                        std::move(onProgress));
}

// Uses the same keys as zooming in; only the operation name shows the direction.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::zoomOutTimeline(ZoomDimension dimension, std::int64_t steps,
                                                                     ProgressCallback onProgress)
{
    return answer<void>("zoomOutTimeline", Json{{"dimension", fakeArgument(dimension)}, {"steps", fakeArgument(steps)}},
                        std::move(onProgress));
}

// Unscripted, it reports no tracks.
QCoro::Task<CommandResult<std::vector<Track>>> RecordingDAWFacade::getTracks(ProgressCallback onProgress)
{
    return answer<std::vector<Track>>("getTracks", Json::object(), std::move(onProgress));
}

// Records each track setting under its parameter name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::createTrack(std::string trackName, TrackType trackType,
                                                                 TrackFormat format, Timebase timebase,
                                                                 ProgressCallback onProgress)
{
    return answer<void>("createTrack",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"format", fakeArgument(format)},
                             {"timebase", fakeArgument(timebase)}},
                        std::move(onProgress));
}

// Records the single name it is given under trackName.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::deleteTracks(std::string trackName, ProgressCallback onProgress)
{
    return answer<void>("deleteTracks", Json{{"trackName", fakeArgument(trackName)}}, std::move(onProgress));
}

// Both the old and the new name are recorded, so a test can check the pair.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::renameTrack(std::string currentName, std::string newName,
                                                                 ProgressCallback onProgress)
{
    return answer<void>("renameTrack",
                        Json{{"currentName", fakeArgument(currentName)}, {"newName", fakeArgument(newName)}},
                        std::move(onProgress));
}

// Records the names and the select flag together; unscripted, it succeeds.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::selectTracksByName(Names trackNames, bool select,
                                                                        ProgressCallback onProgress)
{
    return answer<void>("selectTracksByName",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"select", fakeArgument(select)}},
                        std::move(onProgress));
}

// Solo, mute and the flag setters that follow share one pattern: a trackNames entry plus a flag
// keyed by the parameter's name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::soloTracks(Names trackNames, bool solo,
                                                                ProgressCallback onProgress)
{
    return answer<void>("soloTracks", Json{{"trackNames", fakeArgument(trackNames)}, {"solo", fakeArgument(solo)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::muteTracks(Names trackNames, bool mute,
                                                                ProgressCallback onProgress)
{
    return answer<void>("muteTracks", Json{{"trackNames", fakeArgument(trackNames)}, {"mute", fakeArgument(mute)}},
                        std::move(onProgress));
}

// Unlike the other flag setters, this one takes a single track name and its type.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::recordEnableTracks(std::string trackName, TrackType trackType,
                                                                        bool recordEnable, ProgressCallback onProgress)
{
    return answer<void>("recordEnableTracks",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"recordEnable", fakeArgument(recordEnable)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::recordSafeEnableTracks(Names trackNames, bool recordSafe,
                                                                            ProgressCallback onProgress)
{
    return answer<void>("recordSafeEnableTracks",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"recordSafe", fakeArgument(recordSafe)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTracksActive(Names trackNames, bool active,
                                                                     ProgressCallback onProgress)
{
    return answer<void>("setTracksActive",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"active", fakeArgument(active)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTracksFrozen(Names trackNames, bool frozen,
                                                                     ProgressCallback onProgress)
{
    return answer<void>("setTracksFrozen",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"frozen", fakeArgument(frozen)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTracksInputMonitor(Names trackNames, bool enabled,
                                                                           ProgressCallback onProgress)
{
    return answer<void>("setTracksInputMonitor",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"enabled", fakeArgument(enabled)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTracksOpen(Names trackNames, bool open,
                                                                   ProgressCallback onProgress)
{
    return answer<void>("setTracksOpen", Json{{"trackNames", fakeArgument(trackNames)}, {"open", fakeArgument(open)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTracksShown(Names trackNames, bool shown,
                                                                    ProgressCallback onProgress)
{
    return answer<void>("setTracksShown",
                        Json{{"trackNames", fakeArgument(trackNames)}, {"shown", fakeArgument(shown)}},
                        std::move(onProgress));
}

// Records the volume and absolute flag next to the track's name and type.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTrackVolume(std::string trackName, TrackType trackType,
                                                                    double volume, bool absolute,
                                                                    ProgressCallback onProgress)
{
    return answer<void>("setTrackVolume",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"volume", fakeArgument(volume)},
                             {"absolute", fakeArgument(absolute)}},
                        std::move(onProgress));
}

// The pan values are written as a JSON array of numbers, one entry per element of the vector.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setTrackPan(std::string trackName, TrackType trackType,
                                                                 std::vector<double> pan, bool absolute,
                                                                 ProgressCallback onProgress)
{
    return answer<void>("setTrackPan",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"pan", fakeArgument(pan)},
                             {"absolute", fakeArgument(absolute)}},
                        std::move(onProgress));
}

// Records the track and input names; the result carries no value.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setInputForTrack(std::string trackName, std::string inputName,
                                                                      ProgressCallback onProgress)
{
    return answer<void>("setInputForTrack",
                        Json{{"trackName", fakeArgument(trackName)}, {"inputName", fakeArgument(inputName)}},
                        std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setOutputForTrack(std::string trackName, std::string outputName,
                                                                       ProgressCallback onProgress)
{
    return answer<void>("setOutputForTrack",
                        Json{{"trackName", fakeArgument(trackName)}, {"outputName", fakeArgument(outputName)}},
                        std::move(onProgress));
}

// Unscripted, it returns the input text from defaultValue's table, whichever track was asked
// about.
QCoro::Task<CommandResult<std::string>> RecordingDAWFacade::getTrackInput(std::string trackName,
                                                                          ProgressCallback onProgress)
{
    return answer<std::string>("getTrackInput", Json{{"trackName", fakeArgument(trackName)}}, std::move(onProgress));
}

// The tracks list is recorded as a JSON array built element by element through fakeArgument.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::loadTrackPreset(std::string trackName, TrackType trackType,
                                                                     std::string presetFile, std::vector<Track> tracks,
                                                                     ProgressCallback onProgress)
{
    return answer<void>("loadTrackPreset",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"presetFile", fakeArgument(presetFile)},
                             {"tracks", fakeArgument(tracks)}},
                        std::move(onProgress));
}

// An absent insert group is recorded as null; unscripted, the free slot reported is Insert::A.
QCoro::Task<CommandResult<Insert>> RecordingDAWFacade::findFirstFreeInsertSlot(std::string trackName,
                                                                               TrackType trackType,
                                                                               std::optional<std::string> insertGroup,
                                                                               ProgressCallback onProgress)
{
    return answer<Insert>("findFirstFreeInsertSlot",
                          Json{{"trackName", fakeArgument(trackName)},
                               {"trackType", fakeArgument(trackType)},
                               {"insertGroup", fakeArgument(insertGroup)}},
                          std::move(onProgress));
}

// Records both the track name and the new playlist's name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::createPlaylist(std::string trackName, std::string playlistName,
                                                                    ProgressCallback onProgress)
{
    return answer<void>("createPlaylist",
                        Json{{"trackName", fakeArgument(trackName)}, {"playlistName", fakeArgument(playlistName)}},
                        std::move(onProgress));
}

// Defaults to slip when no value is scripted.
QCoro::Task<CommandResult<EditMode>> RecordingDAWFacade::getEditMode(ProgressCallback onProgress)
{
    return answer<EditMode>("getEditMode", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setEditMode(EditMode editMode, ProgressCallback onProgress)
{
    return answer<void>("setEditMode", Json{{"editMode", fakeArgument(editMode)}}, std::move(onProgress));
}

// Defaults to selector when no value is scripted.
QCoro::Task<CommandResult<EditTool>> RecordingDAWFacade::getEditTool(ProgressCallback onProgress)
{
    return answer<EditTool>("getEditTool", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::setEditTool(EditTool editTool, ProgressCallback onProgress)
{
    return answer<void>("setEditTool", Json{{"editTool", fakeArgument(editTool)}}, std::move(onProgress));
}

// defaultValue has no branch for this type, so the unscripted answer is a default-constructed
// EditModeOptions.
QCoro::Task<CommandResult<EditModeOptions>> RecordingDAWFacade::getEditModeOptions(ProgressCallback onProgress)
{
    return answer<EditModeOptions>("getEditModeOptions", Json::object(), std::move(onProgress));
}

// Records which option was set and its new value.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setEditModeOption(EditModeOption option, bool value,
                                                                       ProgressCallback onProgress)
{
    return answer<void>("setEditModeOption", Json{{"option", fakeArgument(option)}, {"value", fakeArgument(value)}},
                        std::move(onProgress));
}

// The clipboard and history operations from here on take no arguments and differ only in the
// recorded name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::copy(ProgressCallback onProgress)
{
    return answer<void>("copy", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::cut(ProgressCallback onProgress)
{
    return answer<void>("cut", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::paste(ProgressCallback onProgress)
{
    return answer<void>("paste", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::clear(ProgressCallback onProgress)
{
    return answer<void>("clear", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::undo(ProgressCallback onProgress)
{
    return answer<void>("undo", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::redo(ProgressCallback onProgress)
{
    return answer<void>("redo", Json::object(), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::duplicateSelection(ProgressCallback onProgress)
{
    return answer<void>("duplicateSelection", Json::object(), std::move(onProgress));
}

// Records the repeat count as an integer.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::repeatSelection(std::int64_t count, ProgressCallback onProgress)
{
    return answer<void>("repeatSelection", Json{{"count", fakeArgument(count)}}, std::move(onProgress));
}

// The quantize options are recorded as one nested value under quantizeOptions.
QCoro::Task<CommandResult<void>>
RecordingDAWFacade::quantizeClip(std::string clipName, ClipQuantizeOptions quantizeOptions, ProgressCallback onProgress)
{
    return answer<void>("quantizeClip",
                        Json{{"clipName", fakeArgument(clipName)}, {"quantizeOptions", fakeArgument(quantizeOptions)}},
                        std::move(onProgress));
}

// An absent limit or offset is recorded as null; unscripted, the list is empty.
QCoro::Task<CommandResult<std::vector<Clip>>> RecordingDAWFacade::getClipList(std::optional<std::int64_t> limit,
                                                                              std::optional<std::int64_t> offset,
                                                                              ProgressCallback onProgress)
{
    return answer<std::vector<Clip>>(
        "getClipList", Json{{"limit", fakeArgument(limit)}, {"offset", fakeArgument(offset)}}, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::selectClipByName(std::string clipName, ProgressCallback onProgress)
{
    return answer<void>("selectClipByName", Json{{"clipName", fakeArgument(clipName)}}, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> RecordingDAWFacade::selectSongStartToEnd(ProgressCallback onProgress)
{
    return answer<void>("selectSongStartToEnd", Json::object(), std::move(onProgress));
}

// Records the track name and bounce params; unscripted, it returns the path text from
// defaultValue's table.
QCoro::Task<CommandResult<std::string>> RecordingDAWFacade::bounceTrack(std::string trackName, TrackBounceParams params,
                                                                        ProgressCallback onProgress)
{
    return answer<std::string>("bounceTrack",
                               Json{{"trackName", fakeArgument(trackName)}, {"params", fakeArgument(params)}},
                               std::move(onProgress));
}

// Records the export parameters under parameters; unscripted, it succeeds.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::exportMix(ExportMixParameters parameters,
                                                               ProgressCallback onProgress)
{
    return answer<void>("exportMix", Json{{"parameters", fakeArgument(parameters)}}, std::move(onProgress));
}

// The plugin is recorded as an object holding only its category name, so the call log cannot show
// any other plugin detail.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::loadPlugin(std::string trackName, TrackType trackType,
                                                                Insert position, Plugin plugin,
                                                                ProgressCallback onProgress)
{
    return answer<void>("loadPlugin",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"position", fakeArgument(position)},
                             {"plugin", fakeArgument(plugin)}},
                        std::move(onProgress));
}

// Here position is a string, while removeBus takes an integer; the recorded JSON keeps that
// difference.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::removePlugin(std::string trackName, TrackType trackType,
                                                                  std::string position, std::string pluginName,
                                                                  ProgressCallback onProgress)
{
    return answer<void>("removePlugin",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"position", fakeArgument(position)},
                             {"pluginName", fakeArgument(pluginName)}},
                        std::move(onProgress));
}

// Every identifying argument is recorded under its parameter name.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setPluginPreset(std::string presetName, std::string pluginName,
                                                                     std::string trackName, TrackType trackType,
                                                                     std::string position, ProgressCallback onProgress)
{
    return answer<void>("setPluginPreset",
                        Json{{"presetName", fakeArgument(presetName)},
                             {"pluginName", fakeArgument(pluginName)},
                             {"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"position", fakeArgument(position)}},
                        std::move(onProgress));
}

// The position and busNumber arguments are recorded as integers.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::removeBus(std::string trackName, TrackType trackType,
                                                               std::int64_t position, std::int64_t busNumber,
                                                               ProgressCallback onProgress)
{
    return answer<void>("removeBus",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"position", fakeArgument(position)},
                             {"busNumber", fakeArgument(busNumber)}},
                        std::move(onProgress));
}

// Uses the same keys as removeBus, plus level as a number.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::setBusLevel(std::string trackName, TrackType trackType,
                                                                 std::int64_t position, std::int64_t busNumber,
                                                                 double level, ProgressCallback onProgress)
{
    return answer<void>("setBusLevel",
                        Json{{"trackName", fakeArgument(trackName)},
                             {"trackType", fakeArgument(trackType)},
                             {"position", fakeArgument(position)},
                             {"busNumber", fakeArgument(busNumber)},
                             {"level", fakeArgument(level)}},
                        std::move(onProgress));
}

// Records no arguments.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::createClickTrack(ProgressCallback onProgress)
{
    return answer<void>("createClickTrack", Json::object(), std::move(onProgress));
}

// Records the track and preset names.
QCoro::Task<CommandResult<void>> RecordingDAWFacade::updateClick(std::string trackName, std::string presetName,
                                                                 ProgressCallback onProgress)
{
    return answer<void>("updateClick",
                        Json{{"trackName", fakeArgument(trackName)}, {"presetName", fakeArgument(presetName)}},
                        std::move(onProgress));
}

// Unscripted, it returns the output path text from defaultValue's table.
QCoro::Task<CommandResult<std::string>> RecordingDAWFacade::getMonitorOutputPath(ProgressCallback onProgress)
{
    return answer<std::string>("getMonitorOutputPath", Json::object(), std::move(onProgress));
}

} // namespace tandrel::test
