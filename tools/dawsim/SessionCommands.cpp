/*
 * Handles the host's session, transport, timeline and marker commands, and the named scripts sent
 * to it, each as a free function registered in addSessionCommands. Command handlers read their
 * JSON body through the request helpers and check every field before they touch state. They then
 * call SessionModel on HostState and answer with done() or completed(). Track contents live in a
 * TrackModel beside the session, so create, open, save and close pass a history-free TrackModel
 * copy through std::any into the session document and back. Script handlers are wrapped by
 * guardedScript, which turns a SessionError into an error answer instead of letting it escape.
 */
#include "SessionCommands.h"

#include "HostError.h"
#include "RequestReading.h"
#include "SessionModel.h"
#include "TrackModel.h"

#include <any>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;

namespace {

using request::bodyObject;
using request::completed;
using request::guarded;
using request::member;
using request::optionalText;
constexpr const char* kInvalid = request::invalid;

// ---- the track model ----

// Saved with the session file, so that opening it brings its tracks back (without the
// clipboard and undo history, which a session file does not keep).
std::any snapshotTracks(const TrackModel& tracks)
{
    // Boxed in std::any because SessionModel holds the tracks only as std::any; restoreTracks
    // unboxes them again.
    return std::any(tracks.withoutHistory());
}

// A saved session without tracks starts empty.
void restoreTracks(TrackModel& tracks, const std::any& saved)
{
    // The pointer form of any_cast yields null both for an empty any and for one holding another
    // type, so either case falls to reset().
    if (const auto* copy = std::any_cast<TrackModel>(&saved))
        tracks = *copy;
    else
        tracks.reset();
}

// ---- request bodies ----

SimAnswer done()
{
    // The reply for commands that only change state and return no fields.
    return SimAnswer{};
}

// An absent key yields nullopt so that callers pick their own default with value_or; a present key
// of any other JSON type is an error rather than being coerced, so a string "true" is refused.
std::optional<bool> optionalBool(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw SessionError(kInvalid, std::string(key) + " must be a boolean");
    return value->get<bool>();
}

// Used where the request has no default, such as save_on_close: a missing key fails the command
// before anything is closed.
bool requiredBool(const Json& body, const char* key)
{
    const auto value = optionalBool(body, key);
    if (!value)
        throw SessionError(kInvalid, std::string(key) + " is required");
    return *value;
}

// Both type and sign are checked before returning, so callers may cast the result to size_t; a
// negative integer such as -1 throws.
std::optional<std::int64_t> optionalCount(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer() || value->get<std::int64_t>() < 0)
        throw SessionError(kInvalid, std::string(key) + " must be a whole number of at least 0");
    return value->get<std::int64_t>();
}

// A TB_True / TB_False member; absent leaves the value as it is.
std::optional<bool> optionalTripleBool(const Json& body, const char* key)
{
    // TB_None is treated like an absent key, so callers keep the current value for it as well.
    const auto text = optionalText(body, key);
    if (!text || *text == "TB_None")
        return std::nullopt;
    if (*text == "TB_True")
        return true;
    if (*text == "TB_False")
        return false;
    throw SessionError(kInvalid, "Unknown value for " + std::string(key) + ": " + *text);
}

// A location type the host counts in; time code, feet and frames and the like are not served.
std::optional<LocationKind> optionalKind(const Json& body, const char* key)
{
    const auto name = optionalText(body, key);
    if (!name)
        return std::nullopt;
    // A name that locationKindFromPtsl does not map is reported as PT_UnsupportedLocationType
    // rather than with the generic kInvalid code.
    const auto kind = locationKindFromPtsl(*name);
    if (!kind)
        throw SessionError("PT_UnsupportedLocationType", "Location type not supported: " + *name);
    return kind;
}

// ---- session ----

std::int64_t sampleRateFromPtsl(const std::string& name)
{
    // Only these six rates are accepted, matched by building "SR_" plus each number: "SR_48000"
    // gives 48000, while "SR_48k" throws. getSessionSampleRate builds the same text back from the
    // stored number.
    static constexpr std::array<std::int64_t, 6> rates{44100, 48000, 88200, 96000, 176400, 192000};
    for (const auto rate : rates)
        if (name == "SR_" + std::to_string(rate))
            return rate;
    throw SessionError(kInvalid, "Unknown sample rate: " + name);
}

SimAnswer createSession(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    SessionSettings settings;
    // The file type defaults to FT_WAVE when absent; only WAVE and AIFF pass.
    settings.fileType = optionalText(body, "file_type").value_or("FT_WAVE");
    if (settings.fileType != "FT_WAVE" && settings.fileType != "FT_AIFF")
        throw SessionError(kInvalid, "Unknown file type: " + settings.fileType);
    // Sample rate and bit depth have no default and must each be one of the listed values.
    settings.sampleRate = sampleRateFromPtsl(request::text(body, "sample_rate"));
    settings.bitDepth = request::text(body, "bit_depth");
    if (settings.bitDepth != "Bit16" && settings.bitDepth != "Bit24" && settings.bitDepth != "Bit32Float")
        throw SessionError(kInvalid, "Unknown bit depth: " + settings.bitDepth);
    // The template flag only demands a non-empty group and name; no template content is read here.
    if (optionalBool(body, "create_from_template").value_or(false)
        && (request::text(body, "template_group").empty() || request::text(body, "template_name").empty()))
        throw SessionError(kInvalid, "A template needs its group and name");
    // Cloud and AAF requests are refused with PT_NotSupported after the field checks above, so a
    // malformed body reports its field error first.
    if (optionalBool(body, "is_cloud_project").value_or(false))
        throw SessionError("PT_NotSupported", "Cloud projects are not supported");
    if (optionalBool(body, "create_from_aaf").value_or(false))
        throw SessionError("PT_NotSupported", "Creating from AAF is not supported");

    // Every check above runs before create, so a refused request leaves both the session and the
    // tracks as they were.
    state.session.create(request::text(body, "session_name"), request::text(body, "session_location"),
                         std::move(settings));
    // Tracks are cleared only after create succeeds; create refuses while a session is open, so
    // tracks are never cleared from under an open session.
    state.tracks.reset();
    return done();
}

SimAnswer openSession(const CommandRequest& request, HostState& state)
{
    // open throws when the path is missing or the open session has unsaved changes, so
    // restoreTracks runs only after a successful open and replaces the current tracks with those
    // saved in the file.
    state.session.open(request::text(bodyObject(request), "session_path"));
    restoreTracks(state.tracks, state.session.document().tracks);
    return done();
}

SimAnswer closeSession(const CommandRequest& request, HostState& state)
{
    const bool save = requiredBool(bodyObject(request), "save_on_close");
    // Tracks are snapshotted only when saving; without save an empty any is handed over, close
    // ignores it, and the tracks are then discarded below.
    state.session.close(save, save ? snapshotTracks(state.tracks) : std::any{});
    state.tracks.reset();
    return done();
}

SimAnswer saveSession(const CommandRequest&, HostState& state)
{
    // The current tracks are written into the document on every save, so the stored file holds the
    // tracks as of this call.
    state.session.save(snapshotTracks(state.tracks));
    return done();
}

SimAnswer saveSessionAs(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    // The tracks in memory stay as they are; a snapshot is written under the new path, which then
    // becomes the open session.
    state.session.saveAs(request::text(body, "session_name"), request::text(body, "session_location"),
                         snapshotTracks(state.tracks));
    return done();
}

SimAnswer getSessionName(const CommandRequest&, HostState& state)
{
    return completed({{"session_name", state.session.document().name}});
}

SimAnswer getSessionPath(const CommandRequest&, HostState& state)
{
    // The session file itself is always reported online.
    return completed({{"session_path", {{"path", state.session.path()}, {"info", {{"is_online", true}}}}}});
}

SimAnswer getSessionAudioFormat(const CommandRequest&, HostState& state)
{
    // Any file type other than FT_AIFF reports SAF_WAVE; createSession only ever stores these two.
    const bool aiff = state.session.document().settings.fileType == "FT_AIFF";
    return completed({{"current_setting", aiff ? "SAF_AIFF" : "SAF_WAVE"},
                      {"possible_settings", Json::array({"SAF_WAVE", "SAF_AIFF"})}});
}

SimAnswer getSessionSampleRate(const CommandRequest&, HostState& state)
{
    // Turns the stored number back into its SR_ name, so 48000 gives "SR_48000".
    return completed({{"sample_rate", "SR_" + std::to_string(state.session.document().settings.sampleRate)}});
}

SimAnswer getSessionBitDepth(const CommandRequest&, HostState& state)
{
    return completed({{"current_setting", state.session.document().settings.bitDepth},
                      {"possible_settings", Json::array({"Bit16", "Bit24", "Bit32Float"})}});
}

// Each filter number tests one field of the file: 1 keeps every file, 2 and 3 split by onTimeline,
// 4 and 5 by online, and 6 to 8 compare kind. Other numbers match nothing, though getFileLocation
// rejects them before calling this.
bool fileMatches(const SessionFile& file, std::int64_t filter)
{
    switch (filter) {
    case 1: return true;
    case 2: return file.onTimeline;
    case 3: return !file.onTimeline;
    case 4: return file.online;
    case 5: return !file.online;
    case 6: return file.kind == "audio";
    case 7: return file.kind == "video";
    case 8: return file.kind == "rendered";
    default: return false;
    }
}

SimAnswer getFileLocation(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    // The list must be a non-empty array of integers; 101 and 102 get PT_NotSupported and other
    // numbers outside 1..8 get kInvalid, all before any file is looked at.
    const Json* filters = member(body, "file_filters");
    if (!filters || !filters->is_array() || filters->empty())
        throw SessionError(kInvalid, "file_filters must be a non-empty list");
    std::vector<std::int64_t> numbers;
    for (const auto& filter : *filters) {
        if (!filter.is_number_integer())
            throw SessionError(kInvalid, "file_filters must hold filter numbers");
        const auto number = filter.get<std::int64_t>();
        // The clip selections live with the tracks, which this host does not select by.
        if (number == 101 || number == 102)
            throw SessionError("PT_NotSupported", "Filter " + std::to_string(number) + " is not supported");
        if (number < 1 || number > 8)
            throw SessionError(kInvalid, "Unknown file filter: " + std::to_string(number));
        numbers.push_back(number);
    }
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    // Pagination is optional, but when present it must be an object; each of its counts is
    // optional and must not be negative.
    if (const Json* pagination = member(body, "pagination_request")) {
        if (!pagination->is_object())
            throw SessionError(kInvalid, "pagination_request must be an object");
        limit = optionalCount(*pagination, "page_limit");
        offset = optionalCount(*pagination, "page_offset");
    }

    // Every listed filter must hold for a file to match, so [2, 4] keeps only files that are both
    // on the timeline and online.
    std::vector<const SessionFile*> matching;
    for (const auto& file : state.session.document().files) {
        bool matches = true;
        for (const auto number : numbers)
            matches = matches && fileMatches(file, number);
        if (matches)
            matching.push_back(&file);
    }
    // The offset is clamped to the match count, so an offset past the end gives an empty page
    // instead of an out-of-range index. With 10 matches, offset 8 and limit 5 give first 8 and
    // count min(5, 2) = 2, returning entries 8 and 9.
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(offset.value_or(0)), matching.size());
    // A limit of 0 asks for everything, as PTSL's pagination does.
    std::size_t count = matching.size() - first;
    if (limit && *limit > 0)
        count = std::min<std::size_t>(static_cast<std::size_t>(*limit), count);
    Json locations = Json::array();
    for (std::size_t i = first; i < first + count; ++i)
        locations.push_back({{"path", matching[i]->path},
                             {"file_id", matching[i]->fileId},
                             {"info", {{"is_online", matching[i]->online}}}});
    // total counts the matches before paging; limit and offset echo the request, as 0 when absent.
    return completed({{"file_locations", std::move(locations)},
                      {"pagination_response",
                       {{"total", matching.size()}, {"limit", limit.value_or(0)}, {"offset", offset.value_or(0)}}}});
}

// ---- transport ----

SimAnswer getTransportState(const CommandRequest&, HostState& state)
{
    // transportState throws PT_NoOpenedSession when no session is open.
    return completed({{"current_setting", state.session.transportState()}});
}

SimAnswer togglePlayState(const CommandRequest&, HostState& state)
{
    // Stopping also disarms recording; see SessionModel::togglePlay.
    state.session.togglePlay();
    return done();
}

SimAnswer toggleRecordEnable(const CommandRequest&, HostState& state)
{
    state.session.toggleRecordArm();
    return done();
}

SimAnswer getPlaybackMode(const CommandRequest&, HostState& state)
{
    // Loop and dynamic transport can be on together and are then both listed; PM_Normal appears
    // only when neither is.
    return completed({{"current_settings", state.session.playbackModes()},
                      {"possible_settings", Json::array({"PM_Normal", "PM_Loop", "PM_DynamicTransport"})}});
}

SimAnswer setPlaybackMode(const CommandRequest& request, HostState& state)
{
    // PM_Normal clears both modes while the other two only switch one on, so asking for
    // PM_DynamicTransport while looping leaves looping on.
    state.session.setPlaybackMode(request::text(bodyObject(request), "playback_mode"));
    return done();
}

SimAnswer getRecordMode(const CommandRequest&, HostState& state)
{
    // Called only for its check, which throws PT_NoOpenedSession when nothing is open; the record
    // mode itself is kept outside the document.
    state.session.document();
    return completed({{"current_setting", state.session.recordMode()}});
}

// ---- timeline ----

SimAnswer getTimelineSelection(const CommandRequest& request, HostState& state)
{
    // The body is optional here: a missing or non-object body falls back to the session's counter
    // format, while a present location_type must be supported.
    const auto body = request.json();
    std::optional<LocationKind> kind;
    if (body && body->is_object())
        kind = optionalKind(*body, "location_type");
    const LocationKind k = kind.value_or(state.session.document().counterFormat);
    const auto& s = state.session.selection();
    // Every position is stored in samples and rendered in the one kind k for the whole reply.
    const auto text = [&](std::int64_t samples) { return state.session.formatPosition(samples, k); };
    return completed({{"play_start_marker_time", text(s.playStart)},
                      {"in_time", text(s.in)},
                      {"out_time", text(s.out)},
                      {"pre_roll_start_time", text(s.preRollStart)},
                      {"post_roll_stop_time", text(s.postRollStop)},
                      {"pre_roll_enabled", s.preRollEnabled},
                      {"post_roll_enabled", s.postRollEnabled}});
}

SimAnswer setTimelineSelection(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const auto kind = optionalKind(body, "location_type");
    // Starts from the current selection, so keys left out keep their values. The combined result
    // is checked as a whole by setSelection, so moving only in_time past the current out_time is
    // refused.
    SelectionState selection = state.session.selection();
    const auto read = [&](const char* key, std::int64_t& target) {
        if (const auto text = optionalText(body, key))
            target = state.session.position(*text, kind);
    };
    read("play_start_marker_time", selection.playStart);
    read("in_time", selection.in);
    read("out_time", selection.out);
    read("pre_roll_start_time", selection.preRollStart);
    read("post_roll_stop_time", selection.postRollStop);
    selection.preRollEnabled = optionalTripleBool(body, "pre_roll_enabled").value_or(selection.preRollEnabled);
    selection.postRollEnabled = optionalTripleBool(body, "post_roll_enabled").value_or(selection.postRollEnabled);
    // Nothing is stored unless every value parsed and the combined selection passed.
    state.session.setSelection(selection);
    return done();
}

SimAnswer createMemoryLocation(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    // Absent keys default to a plain marker on the main ruler with an absolute reference;
    // start_time has no default.
    const std::string properties = optionalText(body, "time_properties").value_or("TP_Marker");
    if (properties != "TP_Marker" && properties != "TP_Selection")
        throw SessionError("PT_NotSupported", "Memory locations of kind " + properties + " are not supported");
    const std::string location = optionalText(body, "location").value_or("MLC_MainRuler");
    if (location != "MLC_MainRuler")
        throw SessionError("PT_NotSupported", "Only main-ruler markers are supported");
    const std::string reference = optionalText(body, "reference").value_or("MLR_Absolute");
    // MLR_BarBeat passes this check, but the reference is not passed on, and getMemoryLocations
    // reports every marker as MLR_Absolute.
    if (reference != "MLR_Absolute" && reference != "MLR_BarBeat")
        throw SessionError(kInvalid, "Unknown reference: " + reference);

    std::optional<std::int32_t> number;
    if (const Json* given = member(body, "number")) {
        // The upper bound is checked on the 64-bit value first, so the narrowing to int32 below
        // cannot wrap; addMarker checks the lower bound again along with uniqueness.
        if (!given->is_number_integer() || given->get<std::int64_t>() < 1 || given->get<std::int64_t>() > 1'000'000)
            throw SessionError(kInvalid, "number must be a whole number from 1");
        number = given->get<std::int32_t>();
    }
    const std::int64_t start = state.session.position(request::text(body, "start_time"));
    std::optional<std::int64_t> end;
    // end_time is read only for selections; a TP_Marker request ignores it.
    if (properties == "TP_Selection")
        end = state.session.position(request::text(body, "end_time"));
    // An empty name is replaced by addMarker with "Marker" and the chosen number.
    const std::string name = optionalText(body, "name").value_or("");
    // A new marker is an edit that Undo takes back.
    state.tracks.undoable([&] { state.session.addMarker(number, name, start, end); });
    return done();
}

SimAnswer getMemoryLocations(const CommandRequest&, HostState& state)
{
    const auto& doc = state.session.document();
    Json locations = Json::array();
    // Markers arrive in number order because addMarker keeps them sorted.
    for (const auto& marker : doc.markers) {
        Json entry = {{"number", marker.number},
                      {"name", marker.name},
                      {"start_time", state.session.formatPosition(marker.start, doc.counterFormat)}};
        // A marker with an end is reported as a selection and one without as a plain marker; both
        // positions use the session's counter format.
        if (marker.end)
            entry["end_time"] = state.session.formatPosition(*marker.end, doc.counterFormat);
        entry["time_properties"] = marker.end ? "TP_Selection" : "TP_Marker";
        entry["reference"] = "MLR_Absolute";
        entry["location"] = "MLC_MainRuler";
        locations.push_back(std::move(entry));
    }
    return completed({{"memory_locations", std::move(locations)}});
}

SimAnswer setMainCounterFormat(const CommandRequest& request, HostState& state)
{
    // optionalKind allows an absent key, but this command requires one.
    const auto kind = optionalKind(bodyObject(request), "location_type");
    if (!kind)
        throw SessionError(kInvalid, "location_type is required");
    state.session.setCounterFormat(*kind);
    return done();
}

// ---- scripts ----

ScriptAnswer succeeded(std::string output = {})
{
    // The first field is 0 for success; the output is passed as given, so callers add their own
    // trailing newline.
    return {0, std::move(output), {}, 0};
}

ScriptAnswer scriptError(const std::string& message)
{
    // An error answer has 1 in the first field, empty output, and the message with a trailing
    // newline in the third field.
    return {1, {}, message + "\n", 0};
}

// Our scripts drive Pro Tools' windows: nothing works while it is not running.
template <class Handler>
ScriptHandler guardedScript(Handler handler)
{
    // The host check runs before the handler, so no script reaches the session while hostReady is
    // false. Only SessionError becomes an error answer; any other exception propagates to the
    // caller.
    return [handler](const std::vector<std::string>& args, HostState& state) -> ScriptAnswer {
        if (!state.model.hostReady())
            return scriptError("Pro Tools is not running");
        try {
            return handler(args, state);
        } catch (const SessionError& e) {
            return scriptError(e.what());
        }
    };
}

void expectArguments(const std::vector<std::string>& args, std::size_t count, const std::string& names)
{
    // Requires an exact count and names the expected arguments, for example "Expected 3 arguments:
    // dimension, direction, steps"; the plural s is dropped for one.
    if (args.size() != count)
        throw SessionError(kInvalid, "Expected " + std::to_string(count) + " argument" + (count == 1 ? "" : "s")
                                         + ": " + names);
}

// The scripts read a decimal with a point (or a comma) and nothing else.
double decimalArgument(const std::string& text)
{
    // Commas become points first, so "97,5" reads as 97.5 and "1,000" as 1.0. chars_format::fixed
    // refuses exponents: "1e2" stops at 'e' and fails the stop != end test. Non-finite results are
    // refused as well.
    std::string normalised = text;
    for (auto& c : normalised)
        if (c == ',')
            c = '.';
    double value = 0.0;
    const char* begin = normalised.data();
    const char* end = normalised.data() + normalised.size();
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (normalised.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw SessionError(kInvalid, "Not a number: " + text);
    return value;
}

int wholeArgument(const std::string& text)
{
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // Reads a base-10 int with at most a leading minus, so "+3", surrounding spaces and values
    // outside int range all fail; "-2" passes here and is range-checked by the model.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw SessionError(kInvalid, "Not a whole number: " + text);
    return value;
}

// 120.0, 97.5: the shortest text that reads back the same, with a point.
std::string tempoText(double tempo)
{
    std::array<char, 64> buffer{};
    // Fixed format without a precision gives the shortest text that reads back the same: 120.0
    // gives "120", so ".0" is appended below, while 97.5 stays "97.5". A failed conversion becomes
    // "0.0".
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), tempo,
                                            std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

// Registers each handler under its command id or script name; command handlers are wrapped by
// guarded and scripts by guardedScript.
void addSessionCommands(CommandHandlerTable& commands, ScriptHandlerTable& scripts)
{
    commands.add(CommandId::CreateSession, guarded(createSession));
    commands.add(CommandId::OpenSession, guarded(openSession));
    commands.add(CommandId::CloseSession, guarded(closeSession));
    commands.add(CommandId::SaveSession, guarded(saveSession));
    commands.add(CommandId::SaveSessionAs, guarded(saveSessionAs));
    commands.add(CommandId::GetSessionName, guarded(getSessionName));
    commands.add(CommandId::GetSessionPath, guarded(getSessionPath));
    commands.add(CommandId::GetSessionAudioFormat, guarded(getSessionAudioFormat));
    commands.add(CommandId::GetSessionSampleRate, guarded(getSessionSampleRate));
    commands.add(CommandId::GetSessionBitDepth, guarded(getSessionBitDepth));
    commands.add(CommandId::GetFileLocation, guarded(getFileLocation));

    commands.add(CommandId::GetTransportState, guarded(getTransportState));
    commands.add(CommandId::TogglePlayState, guarded(togglePlayState));
    commands.add(CommandId::ToggleRecordEnable, guarded(toggleRecordEnable));
    commands.add(CommandId::GetPlaybackMode, guarded(getPlaybackMode));
    commands.add(CommandId::SetPlaybackMode, guarded(setPlaybackMode));
    commands.add(CommandId::GetRecordMode, guarded(getRecordMode));

    commands.add(CommandId::GetTimelineSelection, guarded(getTimelineSelection));
    commands.add(CommandId::SetTimelineSelection, guarded(setTimelineSelection));
    commands.add(CommandId::CreateMemoryLocation, guarded(createMemoryLocation));
    commands.add(CommandId::GetMemoryLocations, guarded(getMemoryLocations));
    commands.add(CommandId::SetMainCounterFormat, guarded(setMainCounterFormat));

    scripts.add("BringProToolsFrontMost", guardedScript([](const std::vector<std::string>&, HostState& state) {
                    state.session.noteBroughtToFront();
                    return succeeded();
                }));
    scripts.add("GetEngine", guardedScript([](const std::vector<std::string>&, HostState&) {
                    // A fixed engine name; no session state is read.
                    return succeeded("Pro Tools Aggregate I/O\n");
                }));
    scripts.add("OpenLastSavedSessionProTools", guardedScript([](const std::vector<std::string>&, HostState& state) {
                    // Tracks are restored from the opened document, as for the OpenSession
                    // command.
                    state.session.openLastSaved();
                    restoreTracks(state.tracks, state.session.document().tracks);
                    return succeeded();
                }));
    scripts.add("GetTempo", guardedScript([](const std::vector<std::string>&, HostState& state) {
                    // The tempo text always has a decimal point and ends with a newline, for
                    // example "120.0".
                    return succeeded(tempoText(state.session.document().tempo) + "\n");
                }));
    scripts.add("SetAbsoluteTempo", guardedScript([](const std::vector<std::string>& args, HostState& state) {
                    expectArguments(args, 1, "tempo");
                    // setTempo checks the range before storing.
                    state.session.setTempo(decimalArgument(args[0]));
                    return succeeded();
                }));
    scripts.add("SetRelativeTempo", guardedScript([](const std::vector<std::string>& args, HostState& state) {
                    expectArguments(args, 1, "tempo");
                    // The argument is added to the current tempo, so 2.5 at 120 asks for 122.5,
                    // which setTempo then range-checks.
                    state.session.changeTempo(decimalArgument(args[0]));
                    return succeeded();
                }));
    scripts.add("SetCountoffBars", guardedScript([](const std::vector<std::string>& args, HostState& state) {
                    expectArguments(args, 1, "bars");
                    // The model checks that a session is open and that the count lies within its
                    // limits.
                    state.session.setCountOffBars(wholeArgument(args[0]));
                    return succeeded();
                }));
    scripts.add("NavigateToSessionStart", guardedScript([](const std::vector<std::string>&, HostState& state) {
                    state.session.goToSessionStart();
                    return succeeded();
                }));
    scripts.add("NavigateToNextRegion", guardedScript([](const std::vector<std::string>&, HostState& state) {
                    // No later clip boundary: Pro Tools leaves the insertion where it is.
                    state.session.goToNextBoundary(state.tracks.clipBoundaries());
                    return succeeded();
                }));
    scripts.add("ChangeTimelineZoom", guardedScript([](const std::vector<std::string>& args, HostState& state) {
                    expectArguments(args, 3, "dimension, direction, steps");
                    // Dimension, direction and step count are checked by the model; only the step
                    // count is parsed here.
                    state.session.zoom(args[0], args[1], wholeArgument(args[2]));
                    return succeeded();
                }));
}

} // namespace tandrel::dawsim
