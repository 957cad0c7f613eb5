// The server-command road end to end: the fake backend answers POST "/message", the simulator
// plays the DAW, and the session pass and usage records are read back.

#include "agents/servercommand/TandrelApiServiceTool.h"
#include "agents/sessionpass/SessionPassImpl.h"

#include "FacadeSimTest.h"
#include "support/agents/FakeSessionUsage.h"
#include "api/client/TandrelApi.h"
#include "api/client/YoxApiService.h"
#include "core/errors/AppError.h"
#include "core/json/RealText.h"
#include "core/paths/AppPaths.h"
#include "fakebackend/FakeBackend.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using agents::SessionMemory;
using agents::SessionPassImpl;
using agents::TandrelApiServiceTool;
using agents::ToolResult;

// Builds a backend reply body. "thoughts" becomes the tool's message, context.operations takes the
// given array text as is, and cost 0.5 and time 1.0 go into the usage record. `extra` is spliced
// in just before the closing brace, so it must begin with a comma, e.g. `,"messages":[...]`.
std::string reply(const std::string& operations, const std::string& extra = "")
{
    return R"({"thoughts":"Working on it","context":{"operations":)" + operations + R"(,"message":"ctx"},"cost":0.5,)"
           + R"("time":1.0)" + extra + "}";
}

// One absolute volume update for the named track, with the value written by json::realText. For
// example, volume("Bass", -6) leaves Bass at -6.0 once it runs, and the operations log records it
// as a SetTrackVolumeCommand.
std::string volume(const std::string& track, double value)
{
    return R"({"operationType":"track","action":"update","name":")" + track
           + R"(","type":"AudioTrack","format":"Mono","timebase":"Samples",)"
           + R"("updateType":{"trackUpdateAction":"volume","value":)" + json::realText(value) + R"(,"absolute":true}})";
}

// A read-only operation of type "session"; in the first test it is the one "session" entry in the
// operations log, run as GetTempoCommand.
const std::string kGetTempo = R"({"operationType":"session","action":"getTempo","name":"S","audioFormat":{},)"
                              R"("bitDepth":{},"sampleRate":{}})";
// The "application" type has no command, so the tool answers "No command available for
// application" and nothing runs for it.
const std::string kApplication = R"({"operationType":"application","action":"editWindow"})";
// "set" needs a position; without it the factory refuses the operation.
const std::string kBusWithoutPosition = R"({"operationType":"bus","action":"set","trackName":"Bass","numberBus":1})";

// Returns keys in the order the Json yields them, so comparing against a vector checks both which
// keys exist and their order.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

class ServerCommandSimTest : public FacadeSimTest {
protected:
    // Paths are overridden before anything can save, so files land in the temporary home. Both
    // singletons are reset so no state leaks in from other tests. The session with tracks Bass and
    // Keys is loaded before the tool is created, and the tool's usage provider hands out the
    // fixture's FakeSessionUsage so that saved cost records can be read back.
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // Documents sits under the temporary home; the preset tests build their "Pro Tools/Track
        // Presets" library there.
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        SessionPassImpl::resetInstance();
        TandrelApiServiceTool::resetInstance();
        createSession("Server Song");
        load({{"tracks", {{{"name", "Bass"}}, {{"name", "Keys"}}}}});
        // Points the client at the fake backend, with no interceptors.
        auto api = std::make_shared<api::TandrelApi>(backend.baseUrl(), std::vector<std::shared_ptr<HttpInterceptor>>{});
        TandrelApiServiceTool::create(std::make_shared<api::YoxApiService>(api),
                                      [this]() -> agents::SessionUsage& { return usage; });
    }
    // Resets the singletons and clears the path overrides, so the next test starts with no tool
    // instance and the default paths.
    void TearDown() override
    {
        TandrelApiServiceTool::resetInstance();
        SessionPassImpl::resetInstance();
        AppPaths::clearOverrides();
    }

    // Uses the aliasing constructor with an empty owner: the pointer refers to the fixture's
    // facade but owns nothing, so dropping it never deletes the member. It is valid only while the
    // fixture lives.
    std::shared_ptr<DAWFacade> borrowed() { return std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade); }

    // Wraps the facade in the server tool callable and runs the task to completion. By default the
    // memory carries session id "sess-1"; passing std::nullopt sends no memory at all.
    ToolResult call(Json arguments, std::optional<SessionMemory> memory = SessionMemory{.sessionId = "sess-1"})
    {
        return run(agents::wrapServerToolCall(borrowed())(std::move(arguments), std::move(memory)));
    }

    // Scripts the fake backend's processMessage route to answer with this status and body.
    void answer(std::string body, int status = 200) { backend.script("processMessage", {{status, std::move(body)}}); }

    // Reads the process-wide pass, the same instance the tool writes to during call().
    static const Json& pass() { return SessionPassImpl::instance().entries(); }

    // Keeps only processMessage requests, in the order they were recorded, and parses each body.
    std::vector<Json> requestBodies() const
    {
        std::vector<Json> bodies;
        for (const auto& r : backend.requests())
            if (r.route == "processMessage")
                bodies.push_back(Json::parse(r.body));
        return bodies;
    }

    // Reads the model's volume; a track no operation touched reads 0.0, as the failure tests rely
    // on.
    double trackVolume(const std::string& name) { return modelTrack(name).at("volume").get<double>(); }

    QTemporaryDir home;
    fakebackend::FakeBackend backend;
    FakeSessionUsage usage;
    LogCapture log;
};

TEST_F(ServerCommandSimTest, OperationsRunInReplyOrderAndTheLogKeepsTheLastOfEachType)
{
    // Two track operations with a session operation between them. Under "track" the log keeps only
    // the later Keys entry, while its key order follows first appearance: track, then session.
    answer(reply("[" + volume("Bass", -6) + "," + kGetTempo + "," + volume("Keys", -3) + "]"));
    const auto result = call(Json{{"prompt", "Turn Bass and Keys down"}});

    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.toolName, "serverCommand");
    EXPECT_EQ(result.message, "Working on it");
    // On success the data holds the reply's context, cost, time and messages, plus the session
    // memory, in this order.
    EXPECT_EQ(keysOf(result.data), (std::vector<std::string>{"context", "cost", "time", "messages", "sessionMemory"}));
    EXPECT_EQ(result.data.at("context").at("operations").size(), 3u);
    // The reply carries no "messages", so the field is present but null.
    EXPECT_TRUE(result.data.at("messages").is_null());
    EXPECT_EQ(result.data.at("sessionMemory").at("sessionId"), "sess-1");
    EXPECT_EQ(result.data.at("sessionMemory").at("sessionState").at("name"), "Server Song");
    EXPECT_EQ(trackVolume("Bass"), -6.0);
    EXPECT_EQ(trackVolume("Keys"), -3.0);

    const Json& operations = pass().at("app_operations");
    EXPECT_EQ(keysOf(operations), (std::vector<std::string>{"track", "session"}));
    EXPECT_EQ(operations.at("track").at("data").at("name"), "Keys");
    EXPECT_EQ(operations.at("track").at("command"), "Instance of 'SetTrackVolumeCommand'");
    EXPECT_EQ(operations.at("track").at("result").dump(),
              R"({"isSuccess":true,"isError":false,"error":null,"userError":null})");
    EXPECT_EQ(operations.at("session").at("command"), "Instance of 'GetTempoCommand'");
    EXPECT_EQ(pass().at("prompt"), "Turn Bass and Keys down");
    EXPECT_EQ(pass().at("sessionId"), "sess-1");
    // These entries are only checked for presence; their values depend on timing and snapshot
    // content.
    for (const char* key : {"response", "sessionState", "apiDuration", "executionDuration"})
        EXPECT_TRUE(pass().contains(key)) << key;

    // The request carried the prompt, the fresh snapshot and the id; the cost went to the usage files.
    const auto bodies = requestBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].at("prompt"), "Turn Bass and Keys down");
    EXPECT_EQ(bodies[0].at("sessionID"), "sess-1");
    // sessionInfo is JSON sent as a string inside state, so it has to be parsed a second time.
    EXPECT_EQ(Json::parse(bodies[0].at("state").at("sessionInfo").get<std::string>()).at("name"), "Server Song");
    ASSERT_EQ(usage.saved.size(), 1u);
    EXPECT_EQ(usage.saved[0].realtimeSessionId, "sess-1");
    EXPECT_EQ(usage.saved[0].kind, agents::SessionDataType::serverCost);
    // operation_count is 3, one per operation in the reply; cost and time are copied from the
    // reply.
    EXPECT_EQ(usage.saved[0].data.dump(),
              R"({"tool_name":"serverCommand","cost":0.5,"time":1.0,"operation_count":3,"usage":{}})");
    // Two lines, one per track operation; the tempo read logs under [session].
    EXPECT_EQ(log.countLinesStartingWith("✅ [track] executed successfully"), 2);
}

// One failing reply. `message` is the exact expected text, or empty to check only the prefix.
// `completed` lists the types that ran, and `writesOperationsLog` says whether app_operations
// should exist.
struct FailingReply {
    const char* name;
    std::string operations;
    std::string message;
    std::vector<std::string> completed;
    bool writesOperationsLog;
};

TEST_F(ServerCommandSimTest, AnyFailedOperationFailsTheCallAndNamesWhatRan)
{
    // An empty operations array fails as "[unknown]" before any operation is logged. When the bus
    // operation is refused mid-list, both volume updates still run, so "track" appears twice in
    // completedOperations.
    const std::vector<FailingReply> cases{
        {"no operations", "[]", "Failed to execute command: [unknown] failed: No operations found in YOXResponse", {},
         false},
        {"unknown operation type", "[" + kApplication + "]",
         "Failed to execute command: [application] failed: No command available for application", {}, true},
        {"refused operation mid-list", "[" + volume("Bass", -6) + "," + kBusWithoutPosition + "," + volume("Keys", -2) + "]",
         "", {"track", "track"}, true},
        {"all failing", "[" + kApplication + "," + volume("Nobody", -1) + "]", "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting per case makes contains("app_operations") reflect only this case's reply.
        SessionPassImpl::resetInstance();
        answer(reply(c.operations));
        const auto result = call(Json{{"prompt", "do it"}});

        EXPECT_FALSE(result.success);
        // An empty message is used where several failures are joined into one text, so only the
        // prefix below is checked.
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message);
        }
        // rfind(..., 0) == 0 is a starts-with test.
        EXPECT_EQ(result.message.rfind("Failed to execute command: [", 0), 0u) << result.message;
        // On failure the data takes a different shape from success: it echoes the command and
        // params, and holds the API result, the thoughts and what completed.
        EXPECT_EQ(keysOf(result.data), (std::vector<std::string>{"command", "params", "apiResult", "thoughts",
                                                                 "completedOperations", "sessionMemory"}));
        EXPECT_EQ(result.data.at("command"), "serverCommand");
        EXPECT_EQ(result.data.at("params"), (Json{{"prompt", "do it"}}));
        EXPECT_EQ(result.data.at("thoughts"), "Working on it");
        EXPECT_EQ(result.data.at("completedOperations"), Json(c.completed));
        EXPECT_EQ(pass().contains("app_operations"), c.writesOperationsLog);
    }
    // The refused bus operation did not keep the track after it from running.
    EXPECT_EQ(trackVolume("Keys"), -2.0);
    EXPECT_EQ(SessionPassImpl::instance().entries().size(), pass().size());
}

TEST_F(ServerCommandSimTest, RefusedAndFailedOperationsAreListedInOrder)
{
    // The bus operation is refused, the update on the missing "Nobody" track fails, and Bass still
    // succeeds. The message lists the failures in reply order, joined by ", ".
    answer(reply("[" + kBusWithoutPosition + "," + volume("Nobody", -1) + "," + volume("Bass", -4) + "]"));
    const auto result = call(Json{{"prompt", "do it"}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.rfind("Failed to execute command: [bus] failed: ", 0), 0u) << result.message;
    EXPECT_NE(result.message.find(", [track] failed: "), std::string::npos) << result.message;
    EXPECT_EQ(result.data.at("completedOperations"), Json::array({"track"}));
    EXPECT_EQ(trackVolume("Bass"), -4.0);
    // One ❌ line for each of the two failures.
    EXPECT_EQ(log.countLinesStartingWith("❌ ["), 2);
    EXPECT_EQ(log.countLinesStartingWith("✅ [track] executed successfully"), 1);
    const Json& operations = pass().at("app_operations");
    // The refused operation has its data but no command.
    EXPECT_EQ(keysOf(operations.at("bus")), std::vector<std::string>{"data"});
    EXPECT_EQ(operations.at("track").at("data").at("name"), "Bass");
}

// The backend writes each part of a preset as its own record ({"trackUpdateAction": "sound",
// "value": …}); a create or preset operation in that form must reach the DAW.
const std::string kCreateLeadVocal = R"([{"operationType":"track","action":"create","name":"Lead Vocal",)"
                                     R"("type":"AudioTrack","format":"Mono","timebase":"Samples",)"
                                     R"("preset":{"trackUpdateAction":"preset",)"
                                     R"("sound":{"trackUpdateAction":"sound","value":"Male Vocal"},)"
                                     R"("soundSubtype":{"trackUpdateAction":"soundSubtype","value":"default"},)"
                                     R"("adjective":{"trackUpdateAction":"adjective","value":"warmer"}}}])";

TEST_F(ServerCommandSimTest, ACreateTrackWithTheBackendsPresetRecordsMakesTheTrack)
{
    // A library with the one preset the request names, kept without a subtype folder.
    const QString folder = QStringLiteral("Documents/Pro Tools/Track Presets/Tandrel/Vocals/male vocal/Tracking/warmer");
    // mkpath builds every missing folder on the way, under the temporary home that SetUp made the
    // Documents root.
    ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    {
        QFile file(home.filePath(folder + QStringLiteral("/Male vocal.ptxp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("preset");
    }
    answer(reply(kCreateLeadVocal));
    const auto result = call(Json{{"prompt", "Create a mono audio track called Lead Vocal"}});

    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(modelTrack("Lead Vocal").value("name", std::string()), "Lead Vocal");
    // track_preset is the file's path below "Track Presets" with ".ptxp" dropped. It is found even
    // though the folder is lower-case "male vocal" and there is no "default" subtype folder.
    EXPECT_EQ(modelTrack("Lead Vocal").value("track_preset", std::string()), "Tandrel/Vocals/male vocal/Tracking/warmer/Male vocal");
    const Json& data = pass().at("app_operations").at("track").at("data");
    EXPECT_EQ(data.at("preset").at("sound").dump(), R"({"trackUpdateAction":"sound","value":"Male Vocal"})");
}

// A preset the library does not have is no success: the track is made, and the answer says which
// preset is missing.
TEST_F(ServerCommandSimTest, ACreateTrackWhosePresetIsMissingFailsNamingIt)
{
    // Only the library root exists, so the lookup for sound "Male Vocal", subtype "default",
    // "Tracking" and adjective "warmer" finds nothing.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents/Pro Tools/Track Presets/Tandrel")));
    answer(reply(kCreateLeadVocal));
    const auto result = call(Json{{"prompt", "Create a mono audio track called Lead Vocal"}});

    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("No track preset found for Male Vocal/default/Tracking/warmer"), std::string::npos)
        << result.message;
    // The track itself exists, but no preset was applied.
    EXPECT_EQ(modelTrack("Lead Vocal").value("track_preset", std::string()), "");
}

TEST_F(ServerCommandSimTest, ABackendFailureRunsNothingAndLeavesOnlyThePromptAndId)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    // A null body and an HTTP 500 both make the call throw. The prompt and id are written to the
    // pass before the request, so they are the only entries left.
    for (const Case& c : {Case{"null body", 200, "null"}, Case{"server error", 500, R"({"detail":"down"})"}}) {
        SCOPED_TRACE(c.name);
        SessionPassImpl::resetInstance();
        answer(c.body, c.status);
        EXPECT_ANY_THROW(call(Json{{"prompt", "Turn Bass down"}}));
        EXPECT_EQ(keysOf(pass()), (std::vector<std::string>{"prompt", "sessionId"}));
        EXPECT_EQ(trackVolume("Bass"), 0.0);
    }
    // Each of the two failures logs once, and no cost is recorded for either.
    EXPECT_EQ(log.countLinesStartingWith("Error processing DAW command through API"), 2);
    EXPECT_TRUE(usage.saved.empty());
}

TEST_F(ServerCommandSimTest, WithoutASessionIdTheRequestGoesWithoutItAndNoCostIsSaved)
{
    answer(reply("[" + volume("Bass", -5) + "]"));
    // With no memory the request omits sessionID, the pass stores a null sessionId, and the cost
    // is skipped with a log line instead of being saved.
    const auto result = call(Json{{"prompt", "Bass down"}}, std::nullopt);
    EXPECT_TRUE(result.success) << result.message;
    const auto bodies = requestBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_FALSE(bodies[0].contains("sessionID"));
    EXPECT_TRUE(pass().at("sessionId").is_null());
    EXPECT_TRUE(usage.saved.empty());
    EXPECT_TRUE(log.contains("No session ID available for DAW command"));
    EXPECT_TRUE(log.contains("Cannot save server cost: missing or empty sessionId"));
}

TEST_F(ServerCommandSimTest, APromptThatIsNotTextIsRefusedBeforeAnythingIsSent)
{
    // The prompt's type is checked before sending, so the FormatError comes with no request
    // recorded.
    EXPECT_THROW(call(Json{{"prompt", 3}}), FormatError);
    EXPECT_TRUE(requestBodies().empty());
}

TEST_F(ServerCommandSimTest, UseBeforeTheInstanceExistsIsAnError)
{
    // After a reset, both entry points throw StateError. create works without a usage provider,
    // but a second create while an instance exists throws.
    TandrelApiServiceTool::resetInstance();
    EXPECT_THROW(call(Json{{"prompt", "x"}}), StateError);
    EXPECT_THROW(run(TandrelApiServiceTool::executeDAWCommand(Json{{"toolName", "t"}, {"parameters", Json::object()}},
                                                              std::nullopt)),
                 StateError);
    auto api = std::make_shared<api::TandrelApi>(backend.baseUrl(), std::vector<std::shared_ptr<HttpInterceptor>>{});
    TandrelApiServiceTool::create(std::make_shared<api::YoxApiService>(api));
    EXPECT_THROW(TandrelApiServiceTool::create(std::make_shared<api::YoxApiService>(api)), StateError);
}

TEST_F(ServerCommandSimTest, TheLegacyToolOnlyAsksTheBackend)
{
    // With parameters missing, the call returns a failure instead of throwing, and echoes what was
    // given under providedParams.
    const auto missing = run(TandrelApiServiceTool::executeDAWCommand(Json{{"toolName", "soloTrack"}}, std::nullopt));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.message, "Missing required parameters: toolName and parameters are required");
    EXPECT_EQ(missing.data, (Json{{"providedParams", {{"toolName", "soloTrack"}}}}));

    // The legacy path turns toolName and parameters into a prompt text and returns the reply's
    // data, including messages but without sessionMemory. It executes no operation, so Bass stays
    // at 0.0.
    answer(reply("[" + volume("Bass", -6) + "]", R"(,"messages":[{"role":"assistant","content":"hi"}])"));
    const auto result = run(TandrelApiServiceTool::executeDAWCommand(
        Json{{"toolName", "setVolume"}, {"parameters", {{"track", "Bass"}, {"gain", 1.0}}}},
        SessionMemory{.sessionId = "s9"}));
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Working on it");
    EXPECT_EQ(keysOf(result.data), (std::vector<std::string>{"context", "cost", "time", "messages"}));
    EXPECT_EQ(result.data.at("messages").size(), 1u);
    EXPECT_EQ(trackVolume("Bass"), 0.0) << "the legacy tool must not execute";
    const auto bodies = requestBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].at("prompt"), "I want to execute command setVolume with parameters: {track: Bass, gain: 1.0}");
    EXPECT_EQ(bodies[0].at("sessionID"), "s9");
    // With no session state in the memory, sessionInfo is the text "{}".
    EXPECT_EQ(bodies[0].at("state").at("sessionInfo"), "{}");

    // With a session state in the memory, the request carries its JSON text; a parameters value
    // that is no map is refused before anything is sent.
    agents::SessionState state;
    state.name = "Memory Song";
    answer(reply("[]"));
    run(TandrelApiServiceTool::executeDAWCommand(Json{{"toolName", "t"}, {"parameters", Json::object()}},
                                                 SessionMemory{.sessionState = state}));
    ASSERT_EQ(requestBodies().size(), 2u);
    EXPECT_EQ(requestBodies()[1].at("state").at("sessionInfo"), json::dumpSafe(state.toJson()));
    EXPECT_THROW(run(TandrelApiServiceTool::executeDAWCommand(Json{{"toolName", "t"}, {"parameters", "x"}},
                                                              std::nullopt)),
                 FormatError);

    // Unlike serverCommand, a null reply here is turned into a failed result rather than a throw,
    // with the error, toolName and parameters in the data.
    answer("null");
    const auto failed = run(TandrelApiServiceTool::executeDAWCommand(
        Json{{"toolName", "setVolume"}, {"parameters", Json::object()}}, std::nullopt));
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message.rfind("Failed to process DAW command through API: ", 0), 0u);
    EXPECT_EQ(keysOf(failed.data), (std::vector<std::string>{"error", "toolName", "parameters"}));
}

} // namespace
} // namespace tandrel::test
