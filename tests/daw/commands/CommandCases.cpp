/*
 * Builds the table that drives the command class tests: for each command class, a case holds a
 * factory that constructs it with fixed sample arguments against whatever facade it is given, the
 * facade calls its run is expected to make in order (each an operation name with parsed JSON
 * arguments), and, for some, a hook that primes the recording fake. Small helpers build those
 * calls, factories, transport hooks and sample parameter structs. makeCases assembles the vector,
 * and commandCases builds it once, on first use, and returns the same reference after that. Tests
 * compare expected and recorded arguments by their dumped text.
 */
#include "CommandCases.h"

namespace tandrel::test {

namespace {

// Pairs an operation name with its expected arguments, parsed from JSON text. The default "{}"
// gives an empty object, which is what the cases expect for operations called without arguments,
// such as getTracks or saveSession.
FakeCall call(std::string operation, const char* arguments = "{}")
{
    return {std::move(operation), Json::parse(arguments)};
}

// Returns a factory for command class C bound to the given sample arguments. Args are deduced from
// the call, so the stored copies have exactly the types the case passes: a std::string(...)
// argument is kept as a std::string, and I64 or OptI64 fix the integer type. For example,
// maker<SetTempoCommand>(-2.5, false) yields a factory that calls the SetTempoCommand constructor
// with the facade, -2.5 and false.
template <class C, class... Args>
std::function<std::unique_ptr<CommandBase>(std::shared_ptr<DAWFacade>)> maker(Args... args)
{
    // The lambda copies the arguments in by value and passes them on as lvalues, never moving them
    // out, so one factory can be called any number of times. The tests call make once per test,
    // and again when tallying command types and when writing the golden file.
    return [=](std::shared_ptr<DAWFacade> facade) -> std::unique_ptr<CommandBase> {
        return std::make_unique<C>(std::move(facade), args...);
    };
}

// Returns a prepare hook that registers state as the fake's answer to getTransportState, which the
// transport commands query before their main operation. StartPlaybackCommand is given stopped, and
// StopPlaybackCommand is given playing, so each case gets past its precondition check and reaches
// its main call.
std::function<void(RecordingDAWFacade&)> transportIs(TransportState state)
{
    return [state](RecordingDAWFacade& fake) { fake.always("getTransportState", FakeAnswer::withValue(state)); };
}

// Shorthand for a bar, beat and tick location. bars(17, 1, 0) appears in expected arguments as
// {"type":"barsBeats","bar":17,"beat":1,"tick":0}, while inside a timeline selection the same kind
// of value shows as the string "5|1|0".
TimelineLocation bars(std::int64_t bar, std::int64_t beat, std::int64_t tick)
{
    return TimelineLocation::fromBarBeat(bar, beat, tick);
}

// Two track names shared by the multi-track cases. Most of their expected calls carry them as the
// array ["Kick","Snare"], while RecordEnableTracksCommand's expected call holds a single trackName
// of "Kick".
const std::vector<std::string> kNames{"Kick", "Snare"};

// Sample bounce settings for BounceTrackCommand. The expected JSON spells these enums differently
// from other cases: aiff becomes "AIFF" and bit16 becomes "16", whereas the createSession case
// expects "aiff" and "bit32Float".
TrackBounceParams bounceParams()
{
    TrackBounceParams params;
    params.fileName = "vox";
    params.outputDirectory = "/Users/me/Bounces";
    // Start bar 1 and end bar 9 each serialize as a nested barsBeats object under startLocation
    // and endLocation.
    params.startLocation = bars(1, 1, 0);
    params.endLocation = bars(9, 1, 0);
    params.fileFormat = SessionAudioFormat::aiff;
    params.bitDepth = BitDepth::bit16;
    params.sampleRate = SampleRate::rate44100;
    // The four flags alternate true, false, true, false, so two adjacent ones swapped in
    // serialization would change the expected text.
    params.offlineBounce = true;
    params.importAfterBounce = false;
    params.includeEffects = true;
    params.includeAutomation = false;
    return params;
}

// Sample export settings for ExportMixCommand. Here the bit depth is expected as "bit24" rather
// than the bare number used for bounces, and the audio source list holds one physical output.
ExportMixParameters mixParameters()
{
    ExportMixParameters parameters;
    parameters.name = "Mix";
    parameters.fileFormat = ExportAudioFormat::mp3;
    parameters.sampleRate = SampleRate::rate96000;
    parameters.bitDepth = BitDepth::bit24;
    // fromMinutesSeconds takes minutes, seconds and milliseconds. (0, 5, 0) serializes as
    // {"type":"minutesSeconds","minutes":0,"seconds":5,"milliseconds":0}, and (3, 30, 250) as
    // minutes 3, seconds 30, milliseconds 250.
    parameters.startTime = TimelineLocation::fromMinutesSeconds(0, 5, 0);
    parameters.endTime = TimelineLocation::fromMinutesSeconds(3, 30, 250);
    parameters.audioSources = {ExportAudioSource{"Out 1-2", ExportAudioSourceType::physicalOut}};
    parameters.offlineBounce = true;
    parameters.interleaved = true;
    return parameters;
}

// Sample quantize options with seven fields set. The expected JSON lists the seven other fields,
// from enableTuplet to excludeWithin, as null, so unset options are written as explicit nulls
// rather than left out.
ClipQuantizeOptions quantizeOptions()
{
    ClipQuantizeOptions options;
    options.grid = QuantizeGrid::sixteenth;
    options.gridOption = QuantizeGridOption::triplet;
    options.noteOn = true;
    options.noteOff = false;
    options.preserveNoteDuration = true;
    // Swing 20 and strength 80 come through as plain JSON numbers.
    options.swing = 20;
    options.strength = 80;
    return options;
}

// Constructor arguments are, in order, start, end, pre-roll, post-roll and the pre-roll and
// post-roll enable flags, as selectionJson expects them: start 5|1|0, end 9|1|0, preRoll 4|1|0,
// postRoll 10|1|0, enablePreRoll true, enablePostRoll false.
TimelineSelection selection()
{
    return TimelineSelection(bars(5, 1, 0), bars(9, 1, 0), bars(4, 1, 0), bars(10, 1, 0), true, false);
}

// Assembles every case. Each expectedCalls list is in call order, and the test demands that order
// and count exactly. Commands that query something first list that query before their main
// operation: getTransportState for the transport commands, and getTracks for
// CreateClickTrackCommand, LoadTrackPresetCommand and SelectSongStartToEndCommand.
std::vector<CommandCase> makeCases()
{
    using TT = TrackType;
    using I64 = std::int64_t;
    using OptI64 = std::optional<std::int64_t>;
    // Kept apart because of its length. Unlike other locations, the selection serializes each
    // location as a "bar|beat|tick" string, with its two enable flags as booleans.
    const auto selectionJson
        = R"({"selection":{"start":"5|1|0","end":"9|1|0","preRoll":"4|1|0","postRoll":"10|1|0","enablePreRoll":true,"enablePostRoll":false}})";
    // Some cases expect a second call after the main one: setting a start location also sets the
    // main counter format to that location's type (samples for fromSample(96000)).
    // RepeatSelectionCommand first turns on the linkTrackAndEditSelection edit mode option, then
    // calls repeatSelection with count 4. StartRecordingCommand passes the transport state it saw,
    // playing, on to startRecording. Optional arguments left empty appear as null, as endPosition
    // does in CreateMarkerCommand and offset in GetClipListCommand.
    return {
        // ---- session ----
        {"CreateSessionCommand",
         maker<CreateSessionCommand>(
             CreateSessionParams{"Song", "", SessionAudioFormat::aiff, SampleRate::rate96000, BitDepth::bit32Float}),
         {call(
             "createSession",
             R"({"params":{"sessionName":"Song","sessionLocation":"","fileType":"aiff","sampleRate":"rate96000","bitDepth":"bit32Float"}})")}},
        {"OpenSessionCommand",
         maker<OpenSessionCommand>(std::string("/S/a.ptx")),
         {call("openSession", R"({"sessionPath":"/S/a.ptx"})")}},
        {"OpenLastSessionCommand", maker<OpenLastSessionCommand>(), {call("openLastSession")}},
        {"CloseSessionCommand", maker<CloseSessionCommand>(true), {call("closeSession", R"({"saveOnClose":true})")}},
        {"SaveSessionCommand", maker<SaveSessionCommand>(), {call("saveSession")}},
        {"SaveSessionAsCommand",
         maker<SaveSessionAsCommand>(std::string("Take 2")),
         {call("saveSessionAs", R"({"sessionSaveAsName":"Take 2"})")}},
        {"GetSessionNameCommand", maker<GetSessionNameCommand>(), {call("getSessionName")}},
        {"GetSessionAudioFormatCommand", maker<GetSessionAudioFormatCommand>(), {call("getSessionAudioFormat")}},
        {"GetSessionSampleRateCommand", maker<GetSessionSampleRateCommand>(), {call("getSessionSampleRate")}},
        {"GetSessionBitDepthCommand", maker<GetSessionBitDepthCommand>(), {call("getSessionBitDepth")}},
        {"GetFileLocationsCommand",
         maker<GetFileLocationsCommand>(std::optional<std::vector<FileLocationTypeFilter>>(
                                            {FileLocationTypeFilter::audioFiles, FileLocationTypeFilter::offlineFiles}),
                                        OptI64(50), OptI64(100)),
         {call("getFileLocations", R"({"filters":["audioFiles","offlineFiles"],"pageLimit":50,"pageOffset":100})")}},
        {"IsHostReadyCommand", maker<IsHostReadyCommand>(), {call("isHostReady")}},
        // ---- tempo and click ----
        {"GetTempoCommand", maker<GetTempoCommand>(), {call("getTempo")}},
        {"SetTempoCommand",
         maker<SetTempoCommand>(-2.5, false),
         {call("setTempo", R"({"tempo":-2.5,"absolute":false})")}},
        {"CreateClickTrackCommand", maker<CreateClickTrackCommand>(), {call("getTracks"), call("createClickTrack")}},
        {"UpdateClickCommand",
         maker<UpdateClickCommand>(std::string("Click"), std::string("Cowbell")),
         {call("updateClick", R"({"trackName":"Click","presetName":"Cowbell"})")}},
        // ---- track ----
        {"GetTracksCommand", maker<GetTracksCommand>(), {call("getTracks")}},
        {"CreateTrackCommand",
         maker<CreateTrackCommand>(std::string("Gtr"), TT::audio, TrackFormat::stereo, Timebase::barsBeats),
         {call("createTrack", R"({"trackName":"Gtr","trackType":"audio","format":"stereo","timebase":"barsBeats"})")}},
        {"LoadTrackPresetCommand",
         maker<LoadTrackPresetCommand>(std::string("Vox"), TT::audio, std::string("/P/vox.tfx")),
         {call("getTracks"),
          call("loadTrackPreset", R"({"trackName":"Vox","trackType":"audio","presetFile":"/P/vox.tfx","tracks":[]})")}},
        {"RenameTrackCommand",
         maker<RenameTrackCommand>(std::string("Audio 1"), std::string("Bass")),
         {call("renameTrack", R"({"currentName":"Audio 1","newName":"Bass"})")}},
        {"SoloTracksCommand",
         maker<SoloTracksCommand>(kNames, true),
         {call("soloTracks", R"({"trackNames":["Kick","Snare"],"solo":true})")}},
        {"MuteTracksCommand",
         maker<MuteTracksCommand>(kNames, false),
         {call("muteTracks", R"({"trackNames":["Kick","Snare"],"mute":false})")}},
        {"RecordEnableTracksCommand",
         maker<RecordEnableTracksCommand>(kNames, TT::midi, true),
         {call("recordEnableTracks", R"({"trackName":"Kick","trackType":"midi","recordEnable":true})")}},
        {"RecordSafeEnableTracksCommand",
         maker<RecordSafeEnableTracksCommand>(kNames, true),
         {call("recordSafeEnableTracks", R"({"trackNames":["Kick","Snare"],"recordSafe":true})")}},
        {"SelectTracksByNameCommand",
         maker<SelectTracksByNameCommand>(kNames, false),
         {call("selectTracksByName", R"({"trackNames":["Kick","Snare"],"select":false})")}},
        {"SetTrackVolumeCommand",
         maker<SetTrackVolumeCommand>(std::string("Bass"), TT::aux, -6.5, true),
         {call("setTrackVolume", R"({"trackName":"Bass","trackType":"aux","volume":-6.5,"absolute":true})")}},
        {"SetTrackPanCommand",
         maker<SetTrackPanCommand>(std::string("Keys"), TT::instrument, std::vector<double>{-0.5, 0.5}, true),
         {call("setTrackPan", R"({"trackName":"Keys","trackType":"instrument","pan":[-0.5,0.5],"absolute":true})")}},
        {"SetInputForTrackCommand",
         maker<SetInputForTrackCommand>(std::string("Vox"), std::string("In 3")),
         {call("setInputForTrack", R"({"trackName":"Vox","inputName":"In 3"})")}},
        {"SetOutputForTrackCommand",
         maker<SetOutputForTrackCommand>(std::string("Vox"), std::string("Bus 1-2")),
         {call("setOutputForTrack", R"({"trackName":"Vox","outputName":"Bus 1-2"})")}},
        {"SetTracksActiveCommand",
         maker<SetTracksActiveCommand>(kNames, false),
         {call("setTracksActive", R"({"trackNames":["Kick","Snare"],"active":false})")}},
        {"SetTracksFrozenCommand",
         maker<SetTracksFrozenCommand>(kNames, true),
         {call("setTracksFrozen", R"({"trackNames":["Kick","Snare"],"frozen":true})")}},
        {"SetTracksInputMonitorCommand",
         maker<SetTracksInputMonitorCommand>(kNames, true),
         {call("setTracksInputMonitor", R"({"trackNames":["Kick","Snare"],"enabled":true})")}},
        {"SetTracksOpenCommand",
         maker<SetTracksOpenCommand>(kNames, false),
         {call("setTracksOpen", R"({"trackNames":["Kick","Snare"],"open":false})")}},
        {"SetTracksShownCommand",
         maker<SetTracksShownCommand>(kNames, true),
         {call("setTracksShown", R"({"trackNames":["Kick","Snare"],"shown":true})")}},
        {"BounceTrackCommand",
         maker<BounceTrackCommand>(std::string("Vox"), bounceParams()),
         {call(
             "bounceTrack",
             R"({"trackName":"Vox","params":{"fileName":"vox","outputDirectory":"/Users/me/Bounces","startLocation":{"type":"barsBeats","bar":1,"beat":1,"tick":0},"endLocation":{"type":"barsBeats","bar":9,"beat":1,"tick":0},"fileFormat":"AIFF","bitDepth":"16","sampleRate":"rate44100","offlineBounce":true,"importAfterBounce":false,"includeEffects":true,"includeAutomation":false}})")}},
        // ---- transport ----
        {"GetTransportStateCommand", maker<GetTransportStateCommand>(), {call("getTransportState")}},
        {"StartPlaybackCommand",
         maker<StartPlaybackCommand>(),
         {call("getTransportState"), call("startPlayback")},
         transportIs(TransportState::stopped)},
        {"StopPlaybackCommand",
         maker<StopPlaybackCommand>(),
         {call("getTransportState"), call("stopPlayback")},
         transportIs(TransportState::playing)},
        {"StartRecordingCommand",
         maker<StartRecordingCommand>(),
         {call("getTransportState"), call("startRecording", R"({"transportState":"playing"})")},
         transportIs(TransportState::playing)},
        {"StopRecordingCommand",
         maker<StopRecordingCommand>(),
         {call("getTransportState"), call("stopRecording")},
         transportIs(TransportState::recording)},
        {"GetPlaybackModeCommand", maker<GetPlaybackModeCommand>(), {call("getPlaybackMode")}},
        {"GetRecordModeCommand", maker<GetRecordModeCommand>(), {call("getRecordMode")}},
        // ---- timeline ----
        {"GetTimelineSelectionCommand",
         maker<GetTimelineSelectionCommand>(TimelineLocationType::barsBeats),
         {call("getTimelineSelection", R"({"type":"barsBeats"})")}},
        {"SetTimelineSelectionCommand",
         maker<SetTimelineSelectionCommand>(selection()),
         {call("setTimelineSelection", selectionJson)}},
        {"SetTimelineStartLocationCommand",
         maker<SetTimelineStartLocationCommand>(TimelineLocation::fromSample(96000)),
         {call("setTimelineStartLocation", R"({"location":{"type":"samples","sample":96000}})"),
          call("setMainCounterFormat", R"({"type":"samples"})")}},
        {"SetTimelineEndLocationCommand",
         maker<SetTimelineEndLocationCommand>(TimelineLocation::fromMinutesSeconds(1, 2, 500)),
         {call("setTimelineEndLocation",
               R"({"location":{"type":"minutesSeconds","minutes":1,"seconds":2,"milliseconds":500}})")}},
        {"SetPreRollDurationCommand",
         maker<SetPreRollDurationCommand>(bars(2, 1, 0)),
         {call("setPreRollDuration", R"({"duration":{"type":"barsBeats","bar":2,"beat":1,"tick":0}})")}},
        {"SetPostRollDurationCommand",
         maker<SetPostRollDurationCommand>(TimelineLocation::fromSample(48000)),
         {call("setPostRollDuration", R"({"duration":{"type":"samples","sample":48000}})")}},
        {"EnableLoopPlaybackCommand",
         maker<EnableLoopPlaybackCommand>(true),
         {call("enableLoopPlayback", R"({"enable":true})")}},
        {"CreateMarkerCommand",
         maker<CreateMarkerCommand>(std::string("Chorus"), bars(17, 1, 0), std::optional<TimelineLocation>()),
         {call(
             "createMarker",
             R"({"name":"Chorus","startPosition":{"type":"barsBeats","bar":17,"beat":1,"tick":0},"endPosition":null})")}},
        {"GetMarkersCommand", maker<GetMarkersCommand>(), {call("getMarkers")}},
        {"GetClipListCommand",
         maker<GetClipListCommand>(OptI64(10), OptI64()),
         {call("getClipList", R"({"limit":10,"offset":null})")}},
        {"SelectClipByNameCommand",
         maker<SelectClipByNameCommand>(std::string("Gtr_01")),
         {call("selectClipByName", R"({"clipName":"Gtr_01"})")}},
        {"SelectSongStartToEndCommand",
         maker<SelectSongStartToEndCommand>(),
         {call("getTracks"), call("selectSongStartToEnd")}},
        {"SetMainCounterFormatCommand",
         maker<SetMainCounterFormatCommand>(TimelineLocationType::timeCode),
         {call("setMainCounterFormat", R"({"type":"timeCode"})")}},
        {"NavigateToSessionStartCommand", maker<NavigateToSessionStartCommand>(), {call("navigateToSessionStart")}},
        {"NavigateToNextRegionCommand", maker<NavigateToNextRegionCommand>(), {call("navigateToNextRegion")}},
        {"ZoomInTimelineCommand",
         maker<ZoomInTimelineCommand>(ZoomDimension::horizontal, I64(3)),
         {call("zoomInTimeline", R"({"dimension":"horizontal","steps":3})")}},
        {"ZoomOutTimelineCommand",
         maker<ZoomOutTimelineCommand>(ZoomDimension::vertical, I64(2)),
         {call("zoomOutTimeline", R"({"dimension":"vertical","steps":2})")}},
        // ---- editing ----
        {"CopyCommand", maker<CopyCommand>(), {call("copy")}},
        {"CutCommand", maker<CutCommand>(), {call("cut")}},
        {"PasteCommand", maker<PasteCommand>(), {call("paste")}},
        {"ClearCommand", maker<ClearCommand>(), {call("clear")}},
        {"UndoCommand", maker<UndoCommand>(), {call("undo")}},
        {"RedoCommand", maker<RedoCommand>(), {call("redo")}},
        {"DuplicateSelectionCommand", maker<DuplicateSelectionCommand>(), {call("duplicateSelection")}},
        {"RepeatSelectionCommand",
         maker<RepeatSelectionCommand>(I64(4)),
         {call("setEditModeOption", R"({"option":"linkTrackAndEditSelection","value":true})"),
          call("repeatSelection", R"({"count":4})")}},
        {"CreatePlaylistCommand",
         maker<CreatePlaylistCommand>(std::string("Vox"), std::string("Vox.02")),
         {call("createPlaylist", R"({"trackName":"Vox","playlistName":"Vox.02"})")}},
        {"EnablePreRollCommand", maker<EnablePreRollCommand>(true), {call("enablePreRoll", R"({"enable":true})")}},
        {"EnablePostRollCommand", maker<EnablePostRollCommand>(false), {call("enablePostRoll", R"({"enable":false})")}},
        {"SetCountoffBarsCommand",
         maker<SetCountoffBarsCommand>(I64(2)),
         {call("setCountoffBars", R"({"countoffBars":2})")}},
        {"GetEditModeCommand", maker<GetEditModeCommand>(), {call("getEditMode")}},
        {"SetEditModeCommand",
         maker<SetEditModeCommand>(EditMode::grid),
         {call("setEditMode", R"({"editMode":"grid"})")}},
        {"GetEditToolCommand", maker<GetEditToolCommand>(), {call("getEditTool")}},
        {"SetEditToolCommand",
         maker<SetEditToolCommand>(EditTool::pencil),
         {call("setEditTool", R"({"editTool":"pencil"})")}},
        {"GetEditModeOptionsCommand", maker<GetEditModeOptionsCommand>(), {call("getEditModeOptions")}},
        {"SetEditModeOptionCommand",
         maker<SetEditModeOptionCommand>(EditModeOption::layeredEditing, false),
         {call("setEditModeOption", R"({"option":"layeredEditing","value":false})")}},
        {"QuantizeClipCommand",
         maker<QuantizeClipCommand>(std::string("Beat_01"), quantizeOptions()),
         {call(
             "quantizeClip",
             R"({"clipName":"Beat_01","quantizeOptions":{"grid":"sixteenth","gridOption":"triplet","noteOn":true,"noteOff":false,"preserveNoteDuration":true,"swing":20,"strength":80,"enableTuplet":null,"tupletNumber":null,"tupletTime":null,"offset":null,"randomize":null,"includeWithin":null,"excludeWithin":null}})")}},
        // ---- plug-in, bus, export, utility ----
        {"LoadPluginCommand",
         maker<LoadPluginCommand>(std::string("Vox"), TT::audio, Insert::C,
                                  Plugin::ofCategory(PluginCategory::deesser)),
         {call("loadPlugin",
               R"({"trackName":"Vox","trackType":"audio","position":"C","plugin":{"category":"deesser"}})")}},
        {"RemovePluginCommand",
         maker<RemovePluginCommand>(std::string("Vox"), TT::audio, std::string("B"), std::string("EQ3 7-Band")),
         {call("removePlugin", R"({"trackName":"Vox","trackType":"audio","position":"B","pluginName":"EQ3 7-Band"})")}},
        {"SetPluginPresetCommand",
         maker<SetPluginPresetCommand>(std::string("Warm"), std::string("D-Verb"), std::string("Vox"), TT::aux,
                                       std::string("A")),
         {call("setPluginPreset",
               R"({"presetName":"Warm","pluginName":"D-Verb","trackName":"Vox","trackType":"aux","position":"A"})")}},
        {"RemoveBusCommand",
         maker<RemoveBusCommand>(std::string("Gtr"), TT::audio, I64(1), I64(3)),
         {call("removeBus", R"({"trackName":"Gtr","trackType":"audio","position":1,"busNumber":3})")}},
        {"SetBusLevelCommand",
         maker<SetBusLevelCommand>(std::string("Gtr"), TT::audio, I64(2), I64(4), -12.0),
         {call("setBusLevel", R"({"trackName":"Gtr","trackType":"audio","position":2,"busNumber":4,"level":-12.0})")}},
        {"ExportMixCommand",
         maker<ExportMixCommand>(mixParameters()),
         {call(
             "exportMix",
             R"({"parameters":{"name":"Mix","fileFormat":"mp3","sampleRate":"rate96000","bitDepth":"bit24","startTime":{"type":"minutesSeconds","minutes":0,"seconds":5,"milliseconds":0},"endTime":{"type":"minutesSeconds","minutes":3,"seconds":30,"milliseconds":250},"audioSources":[{"name":"Out 1-2","type":"physicalOut"}],"offlineBounce":true,"interleaved":true}})")}},
        {"GetMonitorOutputPathCommand", maker<GetMonitorOutputPathCommand>(), {call("getMonitorOutputPath")}},
        {"FindFirstFreeInsertSlotCommand",
         maker<FindFirstFreeInsertSlotCommand>(std::string("Vox"), TT::audio, std::optional<std::string>("A-E")),
         {call("findFirstFreeInsertSlot", R"({"trackName":"Vox","trackType":"audio","insertGroup":"A-E"})")}},
        {"GetTrackInputCommand",
         maker<GetTrackInputCommand>(std::string("Vox")),
         {call("getTrackInput", R"({"trackName":"Vox"})")}},
    };
}

} // namespace

// Returns the table, built by makeCases on the first call and kept in a function-local static. C++
// runs that initialization once even with concurrent callers. Each later call returns a reference
// to the same vector, valid for the rest of the program, so every test shares the same factories.
const std::vector<CommandCase>& commandCases()
{
    static const std::vector<CommandCase> cases = makeCases();
    return cases;
}

} // namespace tandrel::test
