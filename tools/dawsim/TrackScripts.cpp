/*
 * Implements the AppleScript files that the simulated host answers. Each handler takes the
 * script's string arguments, checks their count and form, acts on the shared HostState (mostly its
 * TrackModel) and returns a ScriptAnswer with a status, printed text, error text and a delay.
 * Tracks are found the way the scripts find Mix window strips: by the text before the last " - "
 * of a strip's group name, optionally checked against a type word. Argument errors throw
 * PT_ScriptError before anything changes. Several handlers run their change inside
 * TrackModel::undoable after checking the track first. The dawsim.* scripts load or generate test
 * sessions and set when the delete dialog shows.
 */
#include "TrackScripts.h"

#include "RequestReading.h"
#include "SessionClock.h"
#include "SessionModel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tandrel::dawsim {

namespace {

using Args = std::vector<std::string>;

// Inclusive bounds for SetAbsoluteVolume and SetLevelForBus, and the clamp range of
// SetRelativeVolume.
constexpr double kMaxGain = 12.0;     // dB, the top of a fader
constexpr double kMinGain = -144.0;   // dB, as far down as a fader goes before -inf
constexpr std::int64_t kMaxPan = 100;
// Send positions run from 1 to this value.
constexpr std::size_t kMaxSends = 10;
// Upper bound on each count that dawsim.generate accepts.
constexpr std::int64_t kMaxGenerated = 20000;
// RemoveSelectedTrack's bound on waiting for the track to go: 50 polls 0.1 s apart.
constexpr std::int32_t kDeleteWaitMs = 5000;
// Upper bound on the delay that dawsim.deleteDialog accepts.
constexpr std::int32_t kMaxDialogDelayMs = 60000;
// No loaded clip lies further than a day at 192 kHz from the session start, so later edits
// (duplicates, repeats) of loaded clips cannot overflow a position.
constexpr std::int64_t kMaxLoadedPosition = SessionClock::maxSeconds * 192000;
// A loaded clip without an end runs this far past its start, cut short where that would pass
// kMaxLoadedPosition.
constexpr std::int64_t kDefaultClipLength = 48000;

// Every script error in this file carries PT_ScriptError.
[[noreturn]] void fail(const std::string& message)
{
    throw SessionError("PT_ScriptError", message);
}

// A success answer: status 0 and no error text or delay. A newline is added only to non-empty
// text, so a script that prints nothing answers with empty output.
ScriptAnswer printed(std::string text = {})
{
    if (!text.empty())
        text += "\n";
    return {0, std::move(text), {}, 0};
}

// The message reads, for example, "SetAbsolutePan takes 3 to 4 arguments, got 2".
void expectArgs(const Args& args, std::size_t min, std::size_t max, std::string_view script)
{
    if (args.size() < min || args.size() > max)
        fail(std::string(script) + " takes " + std::to_string(min)
             + (max == min ? std::string() : " to " + std::to_string(max)) + " arguments, got "
             + std::to_string(args.size()));
}

std::int64_t integerArg(const std::string& text, std::string_view what)
{
    std::int64_t value = 0;
    // from_chars accepts a leading minus but no plus sign or spaces. The end check rejects
    // trailing text such as "12abc", and out-of-range values come back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        fail(std::string(what) + " is not a whole number: " + text);
    return value;
}

// A real number as the scripts take it: with a decimal point, as AppleScript reads a real.
double realArg(const std::string& text, std::string_view what)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "-3.5" passes, but "-3" fails for lack of a point. The isfinite test turns away "inf" and
    // "nan", which from_chars would parse.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)
        || text.find('.') == std::string::npos)
        fail(std::string(what) + " is not a real number with a decimal point: " + text);
    return value;
}

bool boolArg(const std::string& text, std::string_view what)
{
    // Only the exact lower-case words count; "True" or "1" fail.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    fail(std::string(what) + " must be true or false, got " + text);
}

// The word each type has in the scripts; other words (master, folder, ...) are taken as given.
void checkTypeWord(const SimTrack& track, const std::string& word)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWords{{
        {"Audio", "TT_Audio"},
        {"MIDI Track", "TT_Midi"},
        {"Aux Track", "TT_Aux"},
        {"Inst Track", "TT_Instrument"},
    }};
    // "Audio" on a TT_Midi track fails. An empty word, or one not in the table such as "master",
    // passes for any track.
    for (const auto& [known, type] : kWords)
        if (word == known && track.type != type)
            fail("Track " + track.name + " is no " + word);
}

// ---- the Mix window, as the scripts see it ----

// What Pro Tools writes after the track's name in the name of its strip's group.
std::string_view stripTypeText(const SimTrack& track)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTexts{{
        {"TT_Audio", "Audio Track"},
        {"TT_Midi", "MIDI Track"},
        {"TT_Aux", "Aux Track"},
        {"TT_Instrument", "Inst Track"},
        {"TT_Master", "Master Track"},
        {"TT_BasicFolder", "Folder Track"},
        {"TT_RoutingFolder", "Routing Folder Track"},
        {"TT_Vca", "VCA Track"},
    }};
    for (const auto& [type, text] : kTexts)
        if (track.type == type)
            return text;
    // Any type not in the table gets the plain word "Track".
    return "Track";
}

std::string stripGroupName(const SimTrack& track)
{
    // An audio track named "Vocal - Lead" gives "Vocal - Lead - Audio Track".
    return track.name + " - " + std::string(stripTypeText(track));
}

// The scripts' own rule (isTrackGroup): the type part of a group name never holds " - " while a
// track name may, so the track's name is all before the last " - ", compared whole and with
// case considered. "Vocal" thus finds neither "Vocal - Lead - Audio Track" nor "vocal - ...".
bool isTrackGroup(std::string_view groupName, std::string_view trackName)
{
    const auto separator = groupName.rfind(" - ");
    return separator != std::string_view::npos && groupName.substr(0, separator) == trackName;
}

// The track whose strip the scripts would find; an empty type word is not checked.
SimTrack& scriptTrack(HostState& state, const std::string& name, const std::string& typeWord = {})
{
    // The first strip in track order whose group name matches wins; a wrong type word then fails
    // instead of trying later tracks.
    for (const SimTrack& strip : state.tracks.tracks()) {
        if (!isTrackGroup(stripGroupName(strip), name))
            continue;
        // Looked up again by name to get a changeable reference, since tracks() only hands out
        // const ones.
        SimTrack& track = state.tracks.track(strip.name);
        checkTypeWord(track, typeWord);
        return track;
    }
    fail("Track not found: " + name);
}

std::size_t insertIndex(const std::string& text)
{
    // One letter A to J in either case, or a number from 1 to 10, gives slots 0 to 9: "b" gives 1
    // and "10" gives 9, while "0" and "K" fail.
    if (text.size() == 1) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (letter >= 'A' && letter <= 'J')
            return static_cast<std::size_t>(letter - 'A');
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() && number >= 1 && number <= 10)
        return static_cast<std::size_t>(number - 1);
    fail("No insert position " + text);
}

// "Reverb > D-Verb": the menu folder and the plug-in.
std::string pluginNameOfPath(const std::string& path)
{
    // The last " > " splits the path, so "Instrument > Synth > X" names X. A separator at the very
    // start, or nothing after it, fails.
    const auto separator = path.rfind(" > ");
    if (separator == std::string::npos || separator == 0 || separator + 3 >= path.size())
        fail("Not a plug-in menu path: " + path);
    return path.substr(separator + 3);
}

std::int64_t sendPosition(const std::string& text)
{
    const auto position = integerArg(text, "The send position");
    if (position < 1 || position > static_cast<std::int64_t>(kMaxSends))
        fail("No send position " + text);
    return position;
}

// ---- tracks ----

ScriptAnswer setTrackRecording(const Args& args, HostState& state)
{
    expectArgs(args, 3, 3, "SetTrackRecordingProTools");
    SimTrack& track = scriptTrack(state, args[0], args[1]);
    const bool enable = boolArg(args[2], "The record switch");
    // Only enabling is refused on a record-safe track; disabling always goes through.
    if (enable && track.recordSafe)
        fail("Track " + track.name + " is record safe");
    track.recordEnabled = enable;
    return printed();
}

ScriptAnswer setInput(const Args& args, HostState& state)
{
    expectArgs(args, 4, 4, "SetInputForTrackProTools");
    // The input name is stored as given once it is non-empty; the other arguments are only
    // counted.
    if (args[1].empty())
        fail("No input named");
    scriptTrack(state, args[0]).input = args[1];
    return printed();
}

ScriptAnswer setOutput(const Args& args, HostState& state)
{
    expectArgs(args, 2, 2, "SetOutputForTrackProTools");
    if (args[1].empty())
        fail("No output named");
    scriptTrack(state, args[0]).output = args[1];
    return printed();
}

ScriptAnswer getTrackInput(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "GetTrackInput");
    return printed(scriptTrack(state, args[0]).input);
}

// Mono tracks take one position; stereo tracks one side at a time.
ScriptAnswer setAbsolutePan(const Args& args, HostState& state)
{
    expectArgs(args, 3, 4, "SetAbsolutePan");
    SimTrack& track = scriptTrack(state, args[0], args[1]);
    const auto position = integerArg(args[2], "The pan position");
    if (position < -kMaxPan || position > kMaxPan)
        fail("The pan position must lie between -100 and 100, got " + args[2]);
    const bool stereo = track.format == "TF_Stereo";
    if (args.size() == 3) {
        if (stereo)
            fail("Track " + track.name + " is stereo: name the side to pan");
        // A mono track keeps exactly one pan value.
        track.pan = {position};
        return printed();
    }
    if (!stereo)
        fail("Track " + track.name + " is not stereo");
    if (args[3] != "left" && args[3] != "right")
        fail("The side must be left or right, got " + args[3]);
    // resize keeps the existing values and pads with 0, so a stereo track holding a single value
    // gets a centred second side.
    track.pan.resize(2, 0);
    track.pan[args[3] == "left" ? 0 : 1] = position;
    return printed();
}

ScriptAnswer setAbsoluteVolume(const Args& args, HostState& state)
{
    expectArgs(args, 3, 3, "SetAbsoluteVolume");
    SimTrack& track = scriptTrack(state, args[0], args[1]);
    const double volume = realArg(args[2], "The volume");
    // Both ends are inclusive, so "12.0" and "-144.0" are accepted.
    if (volume > kMaxGain || volume < kMinGain)
        fail("The volume must lie between -144.0 and 12.0 dB, got " + args[2]);
    track.volume = volume;
    return printed();
}

// A change past either end of the fader stops there.
ScriptAnswer setRelativeVolume(const Args& args, HostState& state)
{
    expectArgs(args, 3, 3, "SetRelativeVolume");
    SimTrack& track = scriptTrack(state, args[0], args[1]);
    const double change = realArg(args[2], "The volume change");
    // From 10.0, a change of -6.0 gives 4.0 and a change of +5.0 stops at 12.0.
    track.volume = std::clamp(track.volume + change, kMinGain, kMaxGain);
    return printed();
}

ScriptAnswer loadTrackPreset(const Args& args, HostState& state)
{
    expectArgs(args, 3, 3, "LoadTrackPreset");
    if (args[0].empty())
        fail("No track preset named");
    // The track and its type word come from args[1] and args[2], checked before the undoable
    // change, which finds the track again by name only.
    scriptTrack(state, args[1], args[2]);
    state.tracks.undoable([&] { scriptTrack(state, args[1]).trackPreset = args[0]; });
    return printed();
}

ScriptAnswer findFirstFreeInsertSlot(const Args& args, HostState& state)
{
    static constexpr std::array<std::string_view, 9> kTypeNames{
        "unknown", "audio", "midi", "aux", "group", "master", "instrument", "folder", "routingFolder"};
    expectArgs(args, 2, 3, "FindFirstFreeInsertSlot");
    const SimTrack& track = scriptTrack(state, args[0]);
    // The type word is only checked against this list, never against the track's own type.
    if (std::find(kTypeNames.begin(), kTypeNames.end(), args[1]) == kTypeNames.end())
        fail("Unknown track type " + args[1]);
    std::size_t first = 0;
    std::size_t last = SimTrack::insertCount;
    if (args.size() == 3) {
        // "A-E" limits the search to slots A to E, and "F-J" to F to J; the answer is the letter
        // of the first empty slot.
        if (args[2] == "A-E" || args[2] == "a-e") {
            last = 5;
        } else if (args[2] == "F-J" || args[2] == "f-j") {
            first = 5;
        } else {
            fail("Unknown insert group " + args[2]);
        }
    }
    for (std::size_t i = first; i < last; ++i)
        if (track.inserts[i].empty())
            return printed(std::string(1, static_cast<char>('A' + i)));
    fail("Track " + track.name + " has no free insert");
}

// The script waits this long for the track to go, answering Pro Tools' question when it shows,
// and fails when the track is still there; its answer comes when the wait ends.
ScriptAnswer removeSelectedTrack(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "RemoveSelectedTrack");
    const std::string name = scriptTrack(state, args[0]).name;
    const auto dialogDelay = state.deleteDialogDelayMs;
    // When the dialog never shows, or shows after the wait ends, the track stays and the answer is
    // status 1 after 5000 ms. A delay of 300 removes the track and answers after 300 ms, while
    // 6000 fails after 5000.
    if (!dialogDelay || *dialogDelay > kDeleteWaitMs)
        return {1, {}, "Track still present after delete: " + name + "\n", kDeleteWaitMs};
    // The name is copied before the lambda because removing the track destroys the SimTrack the
    // name came from.
    state.tracks.undoable([&] { state.tracks.removeTrack(name); });
    ScriptAnswer answer = printed();
    answer.delayMs = *dialogDelay;
    return answer;
}

ScriptAnswer createPlaylist(const Args& args, HostState& state)
{
    expectArgs(args, 2, 2, "CreatePlaylist");
    const std::string& name = args[1];
    // The name is checked before the undoable change. Duplicates and the playlist limit are
    // checked inside it, where a failure rolls the model and history back.
    if (name.empty() || name.size() > TrackModel::maxNameLength)
        fail("Not a playlist name: " + name);
    state.tracks.undoable([&] {
        SimTrack& track = scriptTrack(state, args[0]);
        if (std::find(track.playlists.begin(), track.playlists.end(), name) != track.playlists.end())
            fail("Track " + track.name + " already has a playlist named " + name);
        if (track.playlists.size() >= SimTrack::maxPlaylists)
            fail("Track " + track.name + " has no room for another playlist");
        track.playlists.push_back(name);
        // The new playlist becomes the track's current one.
        track.playlist = name;
    });
    return printed();
}

// ---- clips ----

ScriptAnswer duplicateSelection(const Args& args, HostState& state)
{
    expectArgs(args, 0, 0, "DuplicateSelection");
    // One copy placed right after the span of the selection; see TrackModel::duplicate.
    state.tracks.undoable([&] { state.tracks.duplicate(1); });
    return printed();
}

ScriptAnswer repeatSelection(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "RepeatSelection");
    // The count's range is checked by duplicate inside undoable, so a count outside 1 to maxRepeat
    // leaves the model and its history as they were.
    const auto count = integerArg(args[0], "The repeat count");
    state.tracks.undoable([&] { state.tracks.duplicate(count); });
    return printed();
}

ScriptAnswer selectClipByName(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "SelectClipByName");
    // The selection changes without an undo step being recorded.
    state.tracks.selectClipsNamed(args[0]);
    return printed();
}

ScriptAnswer selectSong(const Args& args, HostState& state)
{
    expectArgs(args, 0, 0, "SelectSongUsingSelectedTracksRegions");
    state.tracks.selectClipsOnSelectedTracks();
    // Pro Tools also spans the timeline selection over the selected clips.
    const auto clips = state.tracks.selectedClips();
    // The timeline selection is set only with a session open and at least one clip selected.
    if (state.session.isOpen() && !clips.empty()) {
        SelectionState selection = state.session.selection();
        // Clips at 0–100 and 50–300 give in 0 and out 300. Pre-roll start is then pulled back to
        // in, and post-roll stop pushed out to out, where they would fall inside the selection.
        selection.in = clips.front()->start;
        selection.out = clips.front()->end;
        for (const SimClip* clip : clips) {
            selection.in = std::min(selection.in, clip->start);
            selection.out = std::max(selection.out, clip->end);
        }
        selection.preRollStart = std::min(selection.preRollStart, selection.in);
        selection.postRollStop = std::max(selection.postRollStop, selection.out);
        state.session.setSelection(selection);
    }
    return printed();
}

ScriptAnswer quantizeSelectedClip(const Args& args, HostState& state)
{
    static constexpr std::array<std::string_view, 7> kGrids{"whole",     "half",         "quarter",    "eighth",
                                                            "sixteenth", "thirtySecond", "sixtyFourth"};
    static constexpr std::array<std::string_view, 3> kOptions{"normal", "dotted", "triplet"};
    expectArgs(args, 14, 14, "QuantizeSelectedClip");
    // Only the first seven arguments are checked. All fourteen, joined by single spaces, become
    // the settings text stored on each selected clip.
    if (std::find(kGrids.begin(), kGrids.end(), args[0]) == kGrids.end())
        fail("Unknown quantize grid " + args[0]);
    if (std::find(kOptions.begin(), kOptions.end(), args[1]) == kOptions.end())
        fail("Unknown grid option " + args[1]);
    boolArg(args[2], "Note on");
    boolArg(args[3], "Note off");
    boolArg(args[4], "Preserve note duration");
    for (std::size_t i : {5u, 6u}) {
        // Swing is the sixth argument and strength the seventh; each must lie between 0 and 100
        // inclusive.
        const auto percent = integerArg(args[i], i == 5 ? "Swing" : "Strength");
        if (percent < 0 || percent > 100)
            fail("Swing and strength lie between 0 and 100, got " + args[i]);
    }
    std::string settings;
    for (const auto& arg : args)
        settings += (settings.empty() ? "" : " ") + arg;
    state.tracks.undoable([&] { state.tracks.quantizeSelection(settings); });
    return printed();
}

// ---- plug-ins, sends, click ----

ScriptAnswer loadPlugin(const Args& args, HostState& state)
{
    expectArgs(args, 4, 4, "LoadPlugin");
    const auto plugin = pluginNameOfPath(args[0]);
    scriptTrack(state, args[1], args[2]);
    // A one-character insert allows only letters A to J or digits 1 to 9 here, unlike
    // removePlugin, which also takes "10".
    if (args[3].size() != 1)
        fail("No insert " + args[3]);
    const auto slot = insertIndex(args[3]);
    // Whatever the slot held is replaced, and its preset is cleared; the stored plug-in name is
    // the last part of the menu path.
    state.tracks.undoable([&] { scriptTrack(state, args[1]).inserts[slot] = SimInsert{plugin, args[0], {}}; });
    return printed();
}

ScriptAnswer removePlugin(const Args& args, HostState& state)
{
    expectArgs(args, 4, 4, "RemovePluginProTools");
    scriptTrack(state, args[1], args[2]);
    const auto slot = insertIndex(args[3]);
    state.tracks.undoable([&] {
        SimInsert& insert = scriptTrack(state, args[1]).inserts[slot];
        // The plug-in name must match the slot's exactly; a mismatch inside undoable rolls back.
        if (insert.plugin != args[0])
            fail("Insert " + args[3] + " of " + args[1] + " holds no " + args[0]);
        insert = SimInsert{};
    });
    return printed();
}

ScriptAnswer setPluginPreset(const Args& args, HostState& state)
{
    expectArgs(args, 5, 5, "SetPresetForPluginForTrack");
    // Arguments run preset, plug-in, track, type word, insert. The change is made directly, with
    // no undo step.
    SimTrack& track = scriptTrack(state, args[2], args[3]);
    SimInsert& insert = track.inserts[insertIndex(args[4])];
    if (insert.plugin != args[1])
        fail("Insert " + args[4] + " of " + track.name + " holds no " + args[1]);
    if (args[0].empty())
        fail("No preset named");
    insert.preset = args[0];
    return printed();
}

ScriptAnswer setLevelForBus(const Args& args, HostState& state)
{
    expectArgs(args, 5, 5, "SetLevelForBus");
    SimTrack& track = scriptTrack(state, args[0], args[1]);
    const auto position = sendPosition(args[2]);
    const auto bus = integerArg(args[3], "The bus number");
    if (bus < 1)
        fail("No bus " + args[3]);
    const double level = realArg(args[4], "The send level");
    if (level > kMaxGain || level < kMinGain)
        fail("The send level must lie between -144.0 and 12.0 dB, got " + args[4]);
    // Any send at that position is replaced. The bus number only has a lower bound.
    track.sends[position] = SimSend{bus, level};
    return printed();
}

ScriptAnswer removeBus(const Args& args, HostState& state)
{
    expectArgs(args, 4, 4, "RemoveBus");
    scriptTrack(state, args[0], args[1]);
    const auto position = sendPosition(args[2]);
    const auto bus = integerArg(args[3], "The bus number");
    state.tracks.undoable([&] {
        SimTrack& track = scriptTrack(state, args[0]);
        const auto send = track.sends.find(position);
        // Both the position and the bus number must match for the send to go.
        if (send == track.sends.end() || send->second.bus != bus)
            fail("Send " + args[2] + " of " + track.name + " does not feed bus " + args[3]);
        track.sends.erase(send);
    });
    return printed();
}

ScriptAnswer createClickTrack(const Args& args, HostState& state)
{
    expectArgs(args, 0, 0, "CreateClickTrack");
    state.tracks.undoable([&] {
        SimTrack click;
        click.name = "Click";
        click.type = "TT_Aux";
        click.isClickTrack = true;
        click.inserts[0] = SimInsert{"Click", "Instrument > Click", {}};
        // addTrack gives the track a free name, so a second click track becomes "Click (2)"; its
        // other fields keep SimTrack's defaults.
        state.tracks.addTrack(std::move(click));
    });
    return printed();
}

ScriptAnswer updateClick(const Args& args, HostState& state)
{
    expectArgs(args, 2, 2, "UpdateClickPluginClick");
    SimTrack& track = scriptTrack(state, args[0]);
    // The first slot, in insert order, that holds a plug-in named "Click" gets the preset.
    const auto insert = std::find_if(track.inserts.begin(), track.inserts.end(),
                                     [](const SimInsert& i) { return i.plugin == "Click"; });
    if (insert == track.inserts.end())
        fail("Track " + track.name + " has no Click plug-in");
    if (args[1].empty())
        fail("No preset named");
    insert->preset = args[1];
    return printed();
}

// ---- for tests and benchmarks ----

// Runs one part of a load, naming the item it reads in any error.
template <class Read>
void reading(const std::string& what, Read read)
{
    // Only SessionError is rewrapped, giving messages such as "dawsim.load: track 2: ..."; other
    // exceptions pass through unchanged.
    try {
        read();
    } catch (const SessionError& e) {
        fail("dawsim.load: " + what + ": " + e.what());
    }
}

const Json& listOf(const Json& input, const char* key)
{
    // A missing key reads as this shared empty list, so that part of the load does nothing.
    static const Json kNone = Json::array();
    const Json* list = request::member(input, key);
    if (!list)
        return kNone;
    if (!list->is_array())
        fail(std::string("dawsim.load: ") + key + " must be a list");
    return *list;
}

std::int64_t position(const Json& item, const char* key, std::int64_t fallback)
{
    // The fallback goes through the same range check as a given value.
    const auto value = request::optionalInteger(item, key).value_or(fallback);
    if (value < 0 || value > kMaxLoadedPosition)
        fail(std::string(key) + " must lie between 0 and " + std::to_string(kMaxLoadedPosition) + ", got "
             + std::to_string(value));
    return value;
}

SimTrack loadedTrack(const Json& item)
{
    if (!item.is_object())
        fail("not an object");
    // Only name is required. Any field the item leaves out keeps SimTrack's default, or false for
    // the switches.
    SimTrack track;
    track.name = request::text(item, "name");
    track.type = request::optionalText(item, "type").value_or(track.type);
    track.format = request::optionalText(item, "format").value_or(track.format);
    track.timebase = request::optionalText(item, "timebase").value_or(track.timebase);
    track.muted = request::optionalBoolean(item, "muted").value_or(false);
    track.soloed = request::optionalBoolean(item, "soloed").value_or(false);
    track.soloSafe = request::optionalBoolean(item, "solo_safe").value_or(false);
    track.recordEnabled = request::optionalBoolean(item, "record_enabled").value_or(false);
    track.selected = request::optionalBoolean(item, "selected").value_or(false);
    track.hidden = request::optionalBoolean(item, "hidden").value_or(false);
    track.input = request::optionalText(item, "input").value_or(track.input);
    track.output = request::optionalText(item, "output").value_or(track.output);
    // Stereo tracks get two centred pan values, since SetAbsolutePan pans them one side at a time.
    if (track.format == "TF_Stereo")
        track.pan = {0, 0};
    return track;
}

SimClip loadedClip(const Json& item, TrackModel& model)
{
    if (!item.is_object())
        fail("not an object");
    SimClip clip;
    clip.fullName = request::text(item, "name");
    // A track is found by its exact name and must already be loaded. A missing track throws
    // PT_InvalidParameter, which reading rewraps.
    if (const auto trackName = request::optionalText(item, "track").value_or(""); !trackName.empty())
        clip.trackId = model.track(trackName).id;
    clip.start = position(item, "start", 0);
    // Checked before the default end is worked out from it.
    clip.end = position(item, "end", std::min(clip.start + kDefaultClipLength, kMaxLoadedPosition));
    // Zero-length clips are refused here, although addClip itself accepts them.
    if (clip.end <= clip.start)
        fail("end must lie after start, got " + std::to_string(clip.start) + " to " + std::to_string(clip.end));
    clip.sync = clip.start;
    clip.originalTimestamp = std::to_string(clip.start);
    clip.userTimestamp = std::to_string(clip.start);
    clip.clipType = request::optionalText(item, "type").value_or(clip.clipType);
    clip.fileId = request::optionalText(item, "file_id").value_or("");
    // The source length equals the clip's length.
    clip.sourceEnd = clip.end - clip.start;
    return clip;
}

// Every value is checked before it is used; a load that fails leaves the model as it was.
ScriptAnswer load(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "dawsim.load");
    const auto input = parseJson(args[0]);
    if (!input || !input->is_object())
        fail("dawsim.load takes a JSON object");
    TrackModel& model = state.tracks;
    // A full copy, history included, is the rollback point: any failure below puts the model back
    // exactly, and a successful load records no undo step.
    const TrackModel before = model;
    try {
        // Folders are assigned only after every track exists, so a track may name a folder listed
        // later. Names are taken after addTrack, so they carry any uniqueness suffix.
        std::vector<std::pair<std::string, std::string>> folders;
        const Json& tracks = listOf(*input, "tracks");
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            reading("track " + std::to_string(i + 1), [&] {
                const auto name = model.addTrack(loadedTrack(tracks[i])).name;
                if (const auto folder = request::optionalText(tracks[i], "folder").value_or(""); !folder.empty())
                    folders.emplace_back(name, folder);
            });
        }
        // The folder must be a folder-type track; otherwise moveIntoFolder refuses and the whole
        // load rolls back.
        for (const auto& [name, folder] : folders)
            reading("folder of " + name, [&] { model.moveIntoFolder(name, folder); });
        const Json& clips = listOf(*input, "clips");
        for (std::size_t i = 0; i < clips.size(); ++i)
            reading("clip " + std::to_string(i + 1), [&] { model.addClip(loadedClip(clips[i], model)); });
    } catch (...) {
        // Assigning the copy restores the model, including its id counter and history; the error
        // then propagates unchanged.
        model = before;
        throw;
    }
    return printed();
}

// "dawsim.deleteDialog" [delay]: when Pro Tools' question before deleting a track shows, in
// ms after Track > Delete, or "never".
ScriptAnswer deleteDialog(const Args& args, HostState& state)
{
    expectArgs(args, 1, 1, "dawsim.deleteDialog");
    // "never" makes RemoveSelectedTrack always time out.
    if (args[0] == "never") {
        state.deleteDialogDelayMs.reset();
        return printed();
    }
    const auto delay = integerArg(args[0], "The dialog delay");
    if (delay < 0 || delay > kMaxDialogDelayMs)
        fail("The dialog delay must lie between 0 and " + std::to_string(kMaxDialogDelayMs) + " ms, got " + args[0]);
    state.deleteDialogDelayMs = static_cast<std::int32_t>(delay);
    return printed();
}

ScriptAnswer generate(const Args& args, HostState& state)
{
    expectArgs(args, 2, 2, "dawsim.generate");
    const auto trackCount = integerArg(args[0], "The track count");
    const auto clipCount = integerArg(args[1], "The clip count");
    // Clips need at least one track to be placed on, so asking for clips with no tracks fails.
    if (trackCount < 0 || clipCount < 0 || trackCount > kMaxGenerated || clipCount > kMaxGenerated
        || (clipCount > 0 && trackCount == 0))
        fail("Cannot generate " + args[0] + " tracks and " + args[1] + " clips");
    std::vector<std::string> ids;
    // Tracks and clips are appended to the current model, with no reset and no undo step.
    for (std::int64_t i = 1; i <= trackCount; ++i) {
        SimTrack track;
        track.name = "Track " + std::to_string(i);
        // Odd-numbered tracks are mono with one pan value; even-numbered ones are stereo with two.
        track.format = i % 2 ? "TF_Mono" : "TF_Stereo";
        track.pan = i % 2 ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{0, 0};
        ids.push_back(state.tracks.addTrack(std::move(track)).id);
    }
    constexpr std::int64_t kLength = 96000;
    for (std::int64_t i = 0; i < clipCount; ++i) {
        SimClip clip;
        clip.fullName = "Clip " + std::to_string(i + 1);
        // Clips are dealt round-robin: with 3 tracks, clip index 4 goes to the second track
        // ("Track 2") at 96000, one clip length after the first row.
        clip.trackId = ids[static_cast<std::size_t>(i % trackCount)];
        clip.start = (i / trackCount) * kLength;
        clip.end = clip.start + kLength;
        clip.sync = clip.start;
        clip.originalTimestamp = std::to_string(clip.start);
        clip.userTimestamp = std::to_string(clip.start);
        // File ids cycle through "file-1" to "file-16".
        clip.fileId = "file-" + std::to_string(i % 16 + 1);
        clip.sourceEnd = kLength;
        state.tracks.addClip(std::move(clip));
    }
    return printed();
}

} // namespace

// Each handler is registered under the script file's name; the dawsim.* names are simulator-only
// controls.
void addTrackScripts(ScriptHandlerTable& scripts)
{
    scripts.add("SetTrackRecordingProTools", setTrackRecording);
    scripts.add("SetInputForTrackProTools", setInput);
    scripts.add("SetOutputForTrackProTools", setOutput);
    scripts.add("GetTrackInput", getTrackInput);
    scripts.add("SetAbsolutePan", setAbsolutePan);
    scripts.add("SetAbsoluteVolume", setAbsoluteVolume);
    scripts.add("SetRelativeVolume", setRelativeVolume);
    scripts.add("LoadTrackPreset", loadTrackPreset);
    scripts.add("FindFirstFreeInsertSlot", findFirstFreeInsertSlot);
    scripts.add("RemoveSelectedTrack", removeSelectedTrack);
    scripts.add("CreatePlaylist", createPlaylist);
    scripts.add("DuplicateSelection", duplicateSelection);
    scripts.add("RepeatSelection", repeatSelection);
    scripts.add("SelectClipByName", selectClipByName);
    scripts.add("SelectSongUsingSelectedTracksRegions", selectSong);
    scripts.add("QuantizeSelectedClip", quantizeSelectedClip);
    scripts.add("LoadPlugin", loadPlugin);
    scripts.add("RemovePluginProTools", removePlugin);
    scripts.add("SetPresetForPluginForTrack", setPluginPreset);
    scripts.add("SetLevelForBus", setLevelForBus);
    scripts.add("RemoveBus", removeBus);
    scripts.add("CreateClickTrack", createClickTrack);
    scripts.add("UpdateClickPluginClick", updateClick);
    scripts.add("dawsim.load", load);
    scripts.add("dawsim.generate", generate);
    scripts.add("dawsim.deleteDialog", deleteDialog);
}

} // namespace tandrel::dawsim
