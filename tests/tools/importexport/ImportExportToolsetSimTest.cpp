// The import/export agent's mix export on the simulator: values taken from the session, the
// selection, the file written, and the calls refused before anything reaches the DAW.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslMessages.h"

#include <filesystem>

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;
using dawsim::SimAnswer;
using tools::ImportExportAgentModuleConfig;

// Request IDs that asked() and bodiesOf() recognise in the simulator's record, where a call shows
// as "request <id>".
constexpr int kExportMix = 28;
constexpr int kGetSessionAudioFormat = 34;
constexpr int kGetSessionSampleRate = 35;
constexpr int kSetTimelineSelection = 81;
constexpr int kGetTimelineSelection = 82;
constexpr int kGetMonitorOutputPath = 130;

// An answer that, injected for a command, makes the simulator report it as failed with
// PT_UnknownError.
SimAnswer failed()
{
    return SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_UnknownError"})", 0, {}, {}};
}

class ImportExportToolsetSimTest : public ToolsetSimTest {
protected:
    // A 44.1 kHz AIFF session with two tracks and a clip, so the song has an end.
    void aiffSession()
    {
        // The session is created at 44.1 kHz, AIFF and 24 bit under filesRoot()/Sessions as
        // "Mixdown", which is where bounced() looks for the written files.
        auto body = ptsl::CreateSessionRequestBody::create("Mixdown", ptsl::FileType::FT_AIFF,
                                                           ptsl::SampleRate::SR_44100, filesRoot() + "/Sessions",
                                                           ptsl::BitDepth::Bit24);
        const auto response = ptsl::PTSL::instance().sendRequest(0, ptsl::toIndentedJson(body));
        ASSERT_EQ(response.status, ptsl::CommandStatusType::Completed) << response.responseErrorJson;
        // The clip ends at 441000 samples, ten seconds at 44.1 kHz, so selecting the song gives a
        // range that is not empty.
        load({{"tracks", {{{"name", "Drums"}}, {{"name", "Bass"}}}},
              {"clips", {{{"name", "Drums_01"}, {"track", "Drums"}, {"start", 0}, {"end", 441000}}}}});
    }

    // runRows empties this folder before each row, so a file found here was written by that row.
    static fs::path bounced() { return fs::path(filesRoot()) / "Sessions" / "Mixdown" / "Bounced Files"; }

    // Matches the exact record entry, so ID 28 is not found inside "request 280".
    bool asked(int commandId)
    {
        const auto calls = dawCalls();
        return std::find(calls.begin(), calls.end(), "request " + std::to_string(commandId)) != calls.end();
    }

    // Takes the last export body; with none it records a failure and gives an empty object so the
    // row's remaining checks still run.
    Json exportBody()
    {
        const auto bodies = bodiesOf(kExportMix);
        if (bodies.empty()) {
            ADD_FAILURE() << "no export request";
            return Json::object();
        }
        return Json::parse(bodies.back());
    }

    // Each row starts from a reset simulator, an emptied bounce folder and a new session; the
    // row's before hook runs after the session is made, so a failure it injects hits the tool's
    // call and not the session setup.
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            sim().reset();
            // The error code is dropped so that a folder that does not exist yet is no failure.
            std::error_code ignored;
            fs::remove_all(bounced(), ignored);
            aiffSession();
            row.before();
            // A fresh agent per row, given the fixture's facade without ownership.
            const auto config = ImportExportAgentModuleConfig::_createImportExportAgent(borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            // Rows refused on their arguments must leave no DAW call at all and no bounce folder.
            if (row.noDawCall) {
                EXPECT_EQ(dawCalls(), std::vector<std::string>{});
                EXPECT_FALSE(fs::exists(bounced()));
            }
            row.after();
        }
    }
};

Json location(const std::string& position, const std::string& type)
{
    return Json{{"position", position}, {"type", type}};
}

TEST_F(ImportExportToolsetSimTest, ExportMix)
{
    // Rows with success false expect the message and, where given, the data of a refusal; the rest
    // expect "Mix exported successfully" and check in their after hook what reached the DAW and
    // the disk.
    std::vector<ToolRow> rows{
        {.label = "only a name in an AIFF session at 44.1 kHz",
         .tool = "exportMix",
         .arguments = {{"name", "Final"}, {"rationale", "bounce it"}},
         .message = "Mix exported successfully",
         .commands = std::vector<std::string>{"ExportMixCommand"},
         .after =
             [this] {
                 // With only a name, the rate, the format, the selection and the monitor output
                 // path are all read from the session.
                 EXPECT_TRUE(asked(kGetSessionSampleRate));
                 EXPECT_TRUE(asked(kGetSessionAudioFormat));
                 EXPECT_TRUE(asked(kGetTimelineSelection));
                 EXPECT_TRUE(asked(kGetMonitorOutputPath));
                 // No range was given, so the selection is not set; the song is selected once by
                 // script instead.
                 EXPECT_FALSE(asked(kSetTimelineSelection));
                 EXPECT_EQ(argumentsOf("SelectSongUsingSelectedTracksRegions").size(), 1u);
                 // The AIFF session format gives the ".aif" extension.
                 EXPECT_TRUE(fs::is_regular_file(bounced() / "Final.aif"));
                 const Json body = exportBody();
                 EXPECT_EQ(body.at("file_name"), "Final");
                 EXPECT_EQ(body.at("file_type"), "EMFType_AIFF");
                 EXPECT_EQ(body.at("mix_source_list"), (Json{{{"source_type", "EMSType_PhysicalOut"}, {"name", "Out 1-2"}}}));
                 EXPECT_EQ(body.at("audio_info").at("sample_rate"), "SR_44100");
                 EXPECT_EQ(body.at("audio_info").at("bit_depth"), "Bit24");
                 EXPECT_EQ(body.at("audio_info").at("export_format"), "EF_Interleaved");
             }},
        {.label = "file type and rate given: the session is asked for neither",
         .tool = "exportMix",
         .arguments = {{"name", "Radio"}, {"fileType", "mp3"}, {"sampleRate", "rate96000"}, {"bitDepth", "bit16"}},
         .message = "Mix exported successfully",
         .after =
             [this] {
                 // A file type and a rate given by the caller spare both session queries; the rate
                 // arrives as SR_96000 from "rate96000".
                 EXPECT_FALSE(asked(kGetSessionSampleRate));
                 EXPECT_FALSE(asked(kGetSessionAudioFormat));
                 EXPECT_TRUE(fs::is_regular_file(bounced() / "Radio.mp3"));
                 EXPECT_EQ(exportBody().at("audio_info").at("sample_rate"), "SR_96000");
             }},
        {.label = "without a name the file is called Export",
         .tool = "exportMix",
         .message = "Mix exported successfully",
         .after = [this] { EXPECT_TRUE(fs::is_regular_file(bounced() / "Export.aif")); }},
        {.label = "location types that differ: refused before the selection changes",
         .tool = "exportMix",
         .arguments = {{"name", "Final"},
                       {"startLocation", location("1|1|000", "barsBeats")},
                       {"endLocation", location("00:30.000", "minutesSeconds")}},
         .success = false,
         .message = "Start and end location types must match",
         .data = Json{{"error", "Start and end location types must match"}},
         .after =
             [this] {
                 // Mismatched location types are refused before the selection is set, the song
                 // selected or the export asked.
                 EXPECT_FALSE(asked(kSetTimelineSelection));
                 EXPECT_TRUE(argumentsOf("SelectSongUsingSelectedTracksRegions").empty());
                 EXPECT_FALSE(asked(kExportMix));
             }},
        {.label = "a range in samples is set and exported",
         .tool = "exportMix",
         .arguments = {{"name", "Part"},
                       {"startLocation", location("0", "samples")},
                       {"endLocation", location("441000", "samples")}},
         .message = "Mix exported successfully",
         .after =
             [this] {
                 // A start and an end in samples set the selection exactly once.
                 EXPECT_EQ(bodiesOf(kSetTimelineSelection).size(), 1u);
                 EXPECT_TRUE(fs::is_regular_file(bounced() / "Part.aif"));
             }},
        {.label = "only a start location: the whole song",
         .tool = "exportMix",
         .arguments = {{"name", "Whole"}, {"startLocation", location("5|1|000", "barsBeats")}},
         .message = "Mix exported successfully",
         .after =
             [this] {
                 // A start with no end is taken as no range: the selection stays and the song is
                 // selected as with no location.
                 EXPECT_FALSE(asked(kSetTimelineSelection));
                 EXPECT_EQ(argumentsOf("SelectSongUsingSelectedTracksRegions").size(), 1u);
             }},
        {.label = "a location type outside the three",
         .tool = "exportMix",
         .arguments = {{"name", "Final"},
                       {"startLocation", location("1", "frames")},
                       {"endLocation", location("2", "frames")}},
         .success = false,
         .message = "Failed to export mix: *",
         .after = [this] { EXPECT_FALSE(asked(kExportMix)); }},
        {.label = "the session rate cannot be read: 48 kHz",
         .tool = "exportMix",
         .arguments = {{"name", "Fallback"}},
         .before = [] { sim().inject(kGetSessionSampleRate, {failed()}); },
         .message = "Mix exported successfully",
         .after = [this] { EXPECT_EQ(exportBody().at("audio_info").at("sample_rate"), "SR_48000"); }},
        {.label = "the session format cannot be read: wav",
         .tool = "exportMix",
         .arguments = {{"name", "Fallback"}},
         .before = [] { sim().inject(kGetSessionAudioFormat, {failed()}); },
         .message = "Mix exported successfully",
         .after = [this] { EXPECT_TRUE(fs::is_regular_file(bounced() / "Fallback.wav")); }},
        {.label = "the monitor path cannot be read",
         .tool = "exportMix",
         .arguments = {{"name", "Final"}},
         .before = [] { sim().inject(kGetMonitorOutputPath, {failed()}); },
         .success = false,
         .message = "Failed to get monitor output path: *",
         .after = [this] { EXPECT_FALSE(asked(kExportMix)); }},
        {.label = "the range cannot be set",
         .tool = "exportMix",
         .arguments = {{"name", "Part"},
                       {"startLocation", location("1|1|000", "barsBeats")},
                       {"endLocation", location("3|1|000", "barsBeats")}},
         .before = [] { sim().inject(kSetTimelineSelection, {failed()}); },
         .success = false,
         .message = "Failed to set timeline selection: *",
         .after = [this] { EXPECT_FALSE(asked(kExportMix)); }},
        {.label = "the song cannot be selected",
         .tool = "exportMix",
         .arguments = {{"name", "Final"}},
         .before = [] {
             // The select-song script is made to answer as failed; the export must then never be
             // asked.
             sim().injectScript("SelectSongUsingSelectedTracksRegions", {dawsim::ScriptAnswer{1, "", "busy\n", 0}});
         },
         .success = false,
         .message = "Failed to select song: *",
         .after = [this] { EXPECT_FALSE(asked(kExportMix)); }},
        {.label = "dots inside a name are fine",
         .tool = "exportMix",
         .arguments = {{"name", "Mix..v2"}},
         .message = "Mix exported successfully",
         .after = [this] { EXPECT_TRUE(fs::is_regular_file(bounced() / "Mix..v2.aif")); }},
        {.label = "the selection cannot be read back",
         .tool = "exportMix",
         .arguments = {{"name", "Final"}},
         .before = [] { sim().inject(kGetTimelineSelection, {failed()}); },
         .success = false,
         .message = "Failed to get timeline selection: *",
         .after = [this] { EXPECT_FALSE(asked(kExportMix)); }},
    };
    // Names that would leave the export folder or are no file names, and texts the export would
    // read as another format: refused before any request.
    for (const std::string& name : {std::string("../x"), std::string(""), std::string("."), std::string(".."),
                                   std::string("a/b"), std::string("tab\there"), std::string("del\x7f"),
                                   std::string("nul\0x", 5)})
        rows.push_back({.label = "name " + Json(name).dump(),
                        .tool = "exportMix",
                        .arguments = {{"name", name}},
                        .success = false,
                        .message = "Failed to export mix: *",
                        .after = [] { EXPECT_FALSE(fs::exists(fs::path(filesRoot()) / "x.aif")); },
                        .noDawCall = true});
    // Values outside the accepted sets, a format, a bit depth, a rate and a rate that is no rate
    // at all, are refused before any DAW call.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"fileType", "flac"}, {"bitDepth", "bit20"}, {"sampleRate", "rate22050"}, {"sampleRate", "fast"}})
        rows.push_back({.label = key + " " + value,
                        .tool = "exportMix",
                        .arguments = {{"name", "Final"}, {key, value}},
                        .success = false,
                        .message = "Failed to export mix: *",
                        .noDawCall = true});
    // Runs the written rows first, then the refused names and the refused values appended above.
    runRows(rows);
}

} // namespace
} // namespace tandrel::test
