/*
 * Handles bounce and mix export: each handler validates the whole request body, converts its in
 * and out locations to session samples, writes an audio file and answers with a long task whose
 * last poll lists that file. A bounce may also import its file and place a clip for it. Each
 * handler is wrapped in guarded, so a SessionError thrown while reading becomes the host's error
 * answer.
 */
#include "RenderCommands.h"

#include "RequestReading.h"
#include "SimFiles.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;
using namespace request;

namespace {

constexpr std::int32_t kInProgress = 2;
constexpr std::int32_t kCompleted = 3;

// What both render commands read from file_type, audio_info and location_info; readSetup always
// overwrites the sampleRate default.
struct RenderSetup {
    std::string fileType;
    std::int64_t sampleRate = 48000;
    std::string bitDepth;
    std::string directory;
    bool importAfter = false;
};

// Returns the member's text when it is one of names; a missing or non-text member throws from
// text, and an unlisted value throws here, so file_type "EMFType_FLAC" gives "Unknown file_type:
// EMFType_FLAC".
std::string oneOf(const Json& body, const char* key, std::initializer_list<std::string_view> names)
{
    auto value = text(body, key);
    for (const auto name : names)
        if (value == name)
            return value;
    throw SessionError(invalid, "Unknown " + std::string(key) + ": " + value);
}

std::int64_t sampleRateOf(const std::string& name)
{
    if (name == "SR_44100")
        return 44100;
    if (name == "SR_48000")
        return 48000;
    if (name == "SR_96000")
        return 96000;
    throw SessionError(invalid, "Unknown sample_rate: " + name);
}

// A PTSL TimelineLocation message, as a sample position of the open session.
std::int64_t positionOf(const SessionModel& session, const Json& body, const char* key)
{
    const Json& location = object(body, key);
    const auto typeName = text(location, "time_type");
    const auto kind = locationKindFromPtsl(typeName);
    // Kinds the clock cannot count in are refused rather than guessed.
    if (!kind)
        throw SessionError(invalid, std::string(key) + " has a time_type the host cannot count in: " + typeName);
    return session.position(text(location, "location"), kind);
}

// The session's own "Bounced Files" folder, beside its session file.
std::string sessionFolder(const SessionModel& session)
{
    return (std::filesystem::path(session.path()).parent_path() / "Bounced Files").string();
}

RenderSetup readSetup(const Json& body, const SessionModel& session)
{
    RenderSetup setup;
    setup.fileType = oneOf(body, "file_type", {"EMFType_WAV", "EMFType_AIFF", "EMFType_MP3", "EMFType_M4A"});
    const Json& audio = object(body, "audio_info");
    setup.bitDepth = oneOf(audio, "bit_depth", {"Bit16", "Bit24", "Bit32Float"});
    setup.sampleRate = sampleRateOf(text(audio, "sample_rate"));
    const Json& location = object(body, "location_info");
    setup.importAfter = oneOf(location, "import_after_bounce", {"TB_True", "TB_False"}) == "TB_True";
    const auto destination = oneOf(location, "file_destination", {"EM_FD_SessionFolder", "EM_FD_Directory"});
    // The directory member is read only for EM_FD_Directory, so it may be absent when the session
    // folder is chosen.
    setup.directory = destination == "EM_FD_Directory" ? text(location, "directory") : sessionFolder(session);
    // offline_bounce must hold a valid value but does not change the render.
    oneOf(body, "offline_bounce", {"TB_True", "TB_False"});
    return setup;
}

// Answers at once with the task under way; the three polls after it report 33 %, 66 % and done.
SimAnswer renderTask(const std::string& path)
{
    SimAnswer started;
    started.status = kInProgress;
    started.progress = 0;
    SimAnswer third;
    third.status = kInProgress;
    third.progress = 33;
    // Copied from third so its status stays in progress; only the progress differs.
    SimAnswer twoThirds = third;
    twoThirds.progress = 66;
    SimAnswer done;
    done.status = kCompleted;
    done.progress = 100;
    // Only the final answer carries a body: a file_paths list holding the one written path.
    done.body = dumpJson({{"file_paths", {path}}});
    started.polls = {third, twoThirds, done};
    return started;
}

void checkRange(std::int64_t in, std::int64_t out)
{
    // An empty range, out equal to in, is refused too.
    if (out <= in)
        throw SessionError(invalid, "The range to render ends before it starts");
}

SimAnswer bounceTrack(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const auto trackId = text(body, "src_track_id");
    const SimTrack* track = state.tracks.findTrackById(trackId);
    // The source track must exist before anything is read further or written.
    if (!track)
        throw SessionError(invalid, "No track has the id " + trackId);
    const auto prefix = text(body, "file_name_prefix");
    const auto setup = readSetup(body, state.session);
    const auto in = positionOf(state.session, body, "in_location");
    const auto out = positionOf(state.session, body, "out_location");
    // Every check runs before the file is written, so a refused request leaves no file behind.
    checkRange(in, out);

    const auto path = SimFiles::prepareFile(setup.directory, prefix + SimFiles::extensionFor(setup.fileType));
    SimFiles::writeAudioFile(path, setup.fileType, setup.sampleRate, setup.bitDepth);
    if (setup.importAfter) {
        // The file is added before the clip so that files.back() below is this file and the clip
        // gets its id.
        state.session.addFile({path.string(), "", true, true, "rendered"});
        SimClip clip;
        clip.fullName = prefix;
        clip.start = in;
        clip.end = out;
        clip.sync = in;
        clip.originalTimestamp = std::to_string(in);
        clip.userTimestamp = std::to_string(in);
        clip.fileId = state.session.document().files.back().fileId;
        // The source length in samples: in 48000 and out 144000 give 96000.
        clip.sourceEnd = out - in;
        state.tracks.addClip(std::move(clip));
    }
    return renderTask(path.string());
}

SimAnswer exportMix(const CommandRequest& request, HostState& state)
{
    const Json body = bodyObject(request);
    const auto name = text(body, "file_name");
    const auto setup = readSetup(body, state.session);
    oneOf(object(body, "audio_info"), "export_format", {"EF_Mono", "EF_Interleaved", "EF_None"});
    // Only the presence of the encoding options is checked, not their content.
    if (setup.fileType == "EMFType_MP3" && !member(body, "audio_encoding_options"))
        throw SessionError(invalid, "An MP3 export needs audio_encoding_options");
    // mix_source_list is optional; when given, each entry needs a known source_type and a name
    // text.
    if (const Json* sources = member(body, "mix_source_list")) {
        if (!sources->is_array())
            throw SessionError(invalid, "mix_source_list must be a list");
        for (const auto& source : *sources) {
            if (!source.is_object())
                throw SessionError(invalid, "mix_source_list must hold objects");
            oneOf(source, "source_type", {"EMSType_PhysicalOut", "EMSType_Bus", "EMSType_Output"});
            text(source, "name");
        }
    }
    const auto in = positionOf(state.session, body, "start_time");
    const auto out = positionOf(state.session, body, "end_time");
    checkRange(in, out);

    const auto path = SimFiles::prepareFile(setup.directory, name + SimFiles::extensionFor(setup.fileType));
    SimFiles::writeAudioFile(path, setup.fileType, setup.sampleRate, setup.bitDepth);
    return renderTask(path.string());
}

} // namespace

void addRenderCommands(CommandHandlerTable& commands)
{
    commands.add(CommandId::CId_BounceTrack, guarded(bounceTrack));
    commands.add(CommandId::ExportMix, guarded(exportMix));
    // The monitor path comes straight from the track model, with no request body read.
    commands.add(CommandId::CId_GetMonitorOutputPath, guarded([](const CommandRequest&, HostState& state) {
                     return completed({{"monitor_path", state.tracks.monitorPath()}});
                 }));
}

} // namespace tandrel::dawsim
