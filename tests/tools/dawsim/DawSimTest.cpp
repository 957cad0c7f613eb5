// The DAW simulator's own behaviour, driven through our PTSL client and its control service.

#include "dawsim/DawSimProcess.h"
#include "ptslc/CppPTSLClient.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using dawsim::DawSimProcess;
using dawsim::LoggedRequest;
using dawsim::LoggedScript;
using dawsim::ScriptAnswer;
using dawsim::SimAnswer;
using PTSLC_CPP::CommandId;
using PTSLC_CPP::CommandStatusType;
using PTSLC_CPP::CppPTSLResponse;
using Json = nlohmann::json;

// A body carrying both names, so RegisterConnection accepts it; the connection tests expect these
// exact names back in the simulator's state.
const std::string kRegisterBody = R"({"company_name":"Tandrel","application_name":"Tandrel-app"})";

// Each test gets its own simulator process and a client pointed at it. The helpers below read the
// simulator's model through its control service, as one JSON snapshot per call.
class DawSim : public ::testing::Test {
protected:
    // The client takes these variables over its config, as the tests below show, so a value left
    // set by another test would redirect or re-time this client. The simulator is made before the
    // client because makeClient reads its address.
    void SetUp() override
    {
        // The client reads these; this test points it at its simulator explicitly.
        ::unsetenv("TANDREL_PTSL_ADDRESS");
        ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
        sim = std::make_unique<DawSimProcess>();
        client = makeClient(0);
    }

    // With no deadline variable set, a deadline of 0 leaves the client at its default of 30000 ms,
    // as TheDeadlineEnvironmentVariableOverridesTheConfig shows. A client made while the variable
    // is set takes the variable's value instead.
    std::unique_ptr<PTSLC_CPP::CppPTSLClient> makeClient(std::int64_t deadlineMs) const
    {
        PTSLC_CPP::ClientConfig config;
        config.address = sim->address();
        config.deadlineMs = deadlineMs;
        return std::make_unique<PTSLC_CPP::CppPTSLClient>(config);
    }

    // Takes a raw id so that tests can send ids no CommandId names, such as 4242 or -3. The call
    // blocks on the returned future and passes no completion callback.
    CppPTSLResponse call(std::int32_t commandId, const std::string& body)
    {
        return client->SendRequest({static_cast<CommandId>(commandId), body}, {}).get();
    }

    // Forwards to the raw-id overload, so both overloads send requests the same way.
    CppPTSLResponse call(CommandId commandId, const std::string& body)
    {
        return call(static_cast<std::int32_t>(commandId), body);
    }

    // Parses a fresh snapshot on each call, so a value read earlier goes stale once a script or
    // command changes the model.
    Json state() { return Json::parse(sim->stateJson()); }

    // Keeps the order of the model's track list, so tests can check that a removal leaves the
    // other tracks in place.
    std::vector<std::string> trackNames()
    {
        std::vector<std::string> names;
        const Json now = state();
        for (const auto& track : now["tracks"]["tracks"])
            names.push_back(track["name"]);
        return names;
    }

    // Matches the name exactly. A missing track is recorded as a non-fatal failure and gives an
    // empty object, so the caller's comparison fails visibly and the test runs on.
    Json trackNamed(const std::string& name)
    {
        const Json now = state();
        for (const auto& track : now["tracks"]["tracks"])
            if (track["name"] == name)
                return track;
        ADD_FAILURE() << "no track " << name;
        return Json::object();
    }

    // A fatal assertion here ends only this helper, not the calling test. The content is sent as
    // one dumped JSON argument.
    void load(const Json& content)
    {
        const ScriptAnswer answer = sim->runScript("dawsim.load", {content.dump()});
        ASSERT_EQ(answer.exitCode, 0) << answer.stderrText;
    }

    // Declared before client, so it is destroyed after it, and the client never outlives the
    // simulator it points at.
    std::unique_ptr<DawSimProcess> sim;
    std::unique_ptr<PTSLC_CPP::CppPTSLClient> client;
};

// Parses without exceptions. A body that is not an object, or that lacks the field, gives a text
// quoting the raw error, so a mismatch shows what actually came back.
std::string errorType(const CppPTSLResponse& response)
{
    const Json error = Json::parse(response.GetResponseErrorJson(), nullptr, false);
    return error.is_object() && error.contains("command_error_type")
        ? error["command_error_type"].get<std::string>()
        : std::string("<no error type in: ") + response.GetResponseErrorJson() + ">";
}

TEST_F(DawSim, TwoSimulatorsListenOnDifferentPorts)
{
    DawSimProcess other;
    EXPECT_GT(sim->port(), 0);
    EXPECT_GT(other.port(), 0);
    EXPECT_NE(sim->port(), other.port());
}

// A second simulator asked for a port already held must exit with code 1 and print nothing on
// standard output. The wait is bounded at 10 s so a hang fails instead of blocking.
TEST_F(DawSim, APortInUseIsRefused)
{
    QProcess second;
    second.start(QString::fromStdString(binDir() + "/dawsim"),
                 {"--port", QString::number(sim->port())});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}

TEST_F(DawSim, HostReadyCheckFollowsTheHostsReadiness)
{
    // The sequence true, false, true checks that readiness follows the latest setting in both
    // directions, not just the first one.
    for (const bool ready : {true, false, true}) {
        sim->setHostReady(ready);
        const auto response = call(CommandId::HostReadyCheck, "{}");
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Completed);
        EXPECT_EQ(Json::parse(response.GetResponseBodyJson()), Json({{"is_host_ready", ready}}));
    }
}

TEST_F(DawSim, AHostThatIsNotReadyFailsEveryOtherCommand)
{
    sim->setHostReady(false);
    // Besides failing, the call must not hand the client a session id.
    const auto response = call(CommandId::RegisterConnection, kRegisterBody);
    EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(errorType(response), "PT_HostNotReady");
    EXPECT_TRUE(client->GetSessionId().empty());
}

TEST_F(DawSim, RegisterConnectionHandsOutASessionId)
{
    const auto response = call(CommandId::RegisterConnection, kRegisterBody);
    ASSERT_EQ(response.GetStatus(), CommandStatusType::Completed);
    const std::string id = Json::parse(response.GetResponseBodyJson()).at("session_id");
    // The pattern is the version-4 UUID shape: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(client->GetSessionId(), id);

    const Json connections = state()["host"]["connections"];
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0],
              Json({{"session_id", id}, {"company_name", "Tandrel"}, {"application_name", "Tandrel-app"}}));
}

TEST_F(DawSim, RegisterConnectionRefusesABodyWithoutBothNames)
{
    // Empty, non-JSON, non-object, missing a name, and a name of the wrong type are all refused
    // alike, and none of them leaves a connection behind.
    for (const std::string body : {"", "{}", "not json", "[]", R"({"company_name":"Tandrel"})",
                                   R"({"company_name":1,"application_name":"Tandrel-app"})"}) {
        const auto response = call(CommandId::RegisterConnection, body);
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << body;
        EXPECT_EQ(errorType(response), "PT_InvalidParameter") << body;
    }
    EXPECT_TRUE(client->GetSessionId().empty());
    EXPECT_TRUE(state()["host"]["connections"].empty());
}

TEST_F(DawSim, CommandsWithoutAHandlerFailAsTheHostWould)
{
    // The failed response echoes the id that was sent, even a negative one.
    for (const std::int32_t id : {4242, 9999, -3}) {
        const auto response = call(id, "{}");
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << id;
        EXPECT_EQ(static_cast<std::int32_t>(response.GetCommandId()), id);
        EXPECT_EQ(errorType(response), "PT_UnknownCommand") << id;
    }
}

TEST_F(DawSim, InjectedAnswersGoFirstInOrderThenTheHandlerAnswersAgain)
{
    // Command 13 is the id HostReadyCheck is logged under. Status 4 comes back as Failed, while
    // status 9 is passed through as a raw number.
    sim->inject(13, {{.status = 4, .error = "first"}, {.status = 9, .progress = -7, .body = "second"}});
    sim->inject(70, {{.status = 2}});
    // Pending answers are counted per command id, with the id written as text.
    EXPECT_EQ(state()["pending_answers"], Json({{"13", 2}, {"70", 1}}));

    const auto first = call(CommandId::HostReadyCheck, "{}");
    EXPECT_EQ(first.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(first.GetResponseErrorJson(), "first");
    const auto second = call(CommandId::HostReadyCheck, "{}");
    EXPECT_EQ(static_cast<std::int32_t>(second.GetStatus()), 9);
    EXPECT_EQ(second.GetProgress(), -7);
    EXPECT_EQ(second.GetResponseBodyJson(), "second");
    const auto third = call(CommandId::HostReadyCheck, "{}");
    // With both injected answers used up, the real handler answers again.
    EXPECT_EQ(third.GetResponseBodyJson(), R"({"is_host_ready":true})");

    // No call used command 70, so its answer is still waiting.
    EXPECT_EQ(state()["pending_answers"], Json({{"70", 1}}));
}

TEST_F(DawSim, ATaskAnswersItsPollsInOrderAndRepeatsTheLast)
{
    // Command 28 is what ExportMix is sent as. Initial status 1 comes back as Pending, and poll
    // statuses 0, 2 and 3 come back as Queued, InProgress and Completed.
    sim->inject(28, {{.status = 1,
                      .progress = 0,
                      .polls = {{.status = 0, .progress = 0},
                                {.status = 2, .progress = 50},
                                {.status = 3, .progress = 100, .body = R"({"file":"mix.wav"})"}}}});
    const auto started = call(CommandId::ExportMix, "{}");
    EXPECT_EQ(started.GetStatus(), CommandStatusType::Pending);
    const std::string taskId = started.GetTaskId();
    // With no id given, the simulator names its first task "task-1".
    ASSERT_EQ(taskId, "task-1");

    const std::string poll = Json({{"task_id", taskId}}).dump();
    struct Expected {
        CommandStatusType status;
        int progress;
        std::string body;
    };
    // There are four polls for three scripted answers: the fourth repeats the last, and
    // polls_answered counts all four.
    const std::vector<Expected> expected{{CommandStatusType::Queued, 0, ""},
                                         {CommandStatusType::InProgress, 50, ""},
                                         {CommandStatusType::Completed, 100, R"({"file":"mix.wav"})"},
                                         {CommandStatusType::Completed, 100, R"({"file":"mix.wav"})"}};
    for (const auto& e : expected) {
        const auto response = call(CommandId::GetTaskStatus, poll);
        EXPECT_EQ(response.GetStatus(), e.status);
        EXPECT_EQ(response.GetProgress(), e.progress);
        EXPECT_EQ(response.GetResponseBodyJson(), e.body);
        EXPECT_EQ(response.GetTaskId(), taskId);
        EXPECT_EQ(response.GetCommandId(), CommandId::GetTaskStatus);
    }
    const Json tasks = state()["tasks"];
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["polls_answered"], 4);
}

TEST_F(DawSim, ATaskKeepsTheIdItWasGiven)
{
    // Command 134 is CId_BounceTrack. The given id "bounce-9" replaces a generated one, and poll
    // status 5 comes back as WaitingForUserInput.
    sim->inject(134, {{.status = 2, .taskId = "bounce-9", .polls = {{.status = 5}}}});
    EXPECT_EQ(call(CommandId::CId_BounceTrack, "{}").GetTaskId(), "bounce-9");
    EXPECT_EQ(call(CommandId::GetTaskStatus, R"({"task_id":"bounce-9"})").GetStatus(),
              CommandStatusType::WaitingForUserInput);
}

TEST_F(DawSim, TaskStatusOfAnUnknownOrMissingTaskFails)
{
    const auto unknown = call(CommandId::GetTaskStatus, R"({"task_id":"nope"})");
    EXPECT_EQ(unknown.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(errorType(unknown), "PT_UnknownTask");
    // A missing body, a missing id and a non-text id are parameter errors, unlike a well-formed id
    // that names no task.
    for (const std::string body : {"", "{}", R"({"task_id":5})"}) {
        const auto response = call(CommandId::GetTaskStatus, body);
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << body;
        EXPECT_EQ(errorType(response), "PT_InvalidParameter") << body;
    }
}

TEST_F(DawSim, TheRequestLogKeepsEachRequestAsSent)
{
    call(CommandId::HostReadyCheck, "{\n  \"is_host_ready\": false\n}");
    client->SetSessionId("s-1");
    call(CommandId::GetSessionName, "");
    call(4242, "\xff raw");

    // Each entry holds the command id, the body byte for byte (including newlines and a non-UTF-8
    // byte) and the session id current at the time of sending. The first request went out before
    // SetSessionId, so its session is empty.
    const std::vector<LoggedRequest> expected{{13, "{\n  \"is_host_ready\": false\n}", ""},
                                              {42, "", "s-1"},
                                              {4242, "\xff raw", "s-1"}};
    EXPECT_EQ(sim->requestLog(), expected);
    EXPECT_EQ(state()["request_count"], 3);

    sim->reset();
    EXPECT_TRUE(sim->requestLog().empty());
}

TEST_F(DawSim, ResetForgetsAnswersTasksAndConnections)
{
    // The injected Failed answer for command 13 would still be pending without a reset, so the
    // Completed HostReadyCheck at the end shows that reset dropped it.
    sim->inject(13, {{.status = 4}});
    sim->inject(28, {{.status = 0, .polls = {{.status = 2}}}});
    call(CommandId::ExportMix, "{}");
    call(CommandId::RegisterConnection, kRegisterBody);
    sim->setHostReady(false);

    sim->reset();
    const Json after = state();
    EXPECT_TRUE(after["tasks"].empty());
    EXPECT_TRUE(after["pending_answers"].empty());
    EXPECT_TRUE(after["host"]["connections"].empty());
    // Reset also makes the host ready again after setHostReady(false).
    EXPECT_EQ(after["host"]["host_ready"], true);
    EXPECT_EQ(call(CommandId::HostReadyCheck, "{}").GetStatus(), CommandStatusType::Completed);
}

TEST_F(DawSim, AnAnswerDelayedPastTheDeadlineFailsTheCall)
{
    // A 150 ms deadline against a 60 s delay makes the client give up long before the answer.
    client = makeClient(150);
    sim->inject(42, {{.delayMs = 60000}});
    const auto response = call(CommandId::GetSessionName, "");
    EXPECT_EQ(response.GetStatus(), CommandStatusType::NoResponseReceived);
    EXPECT_EQ(response.GetCommandId(), CommandId::GetSessionName);
    // The error names both the address and the deadline that ran out.
    EXPECT_EQ(Json::parse(response.GetResponseErrorJson()),
              Json({{"error", "No response from the PTSL host at " + sim->address() + " within 150 ms"}}));
}

TEST_F(DawSim, TheDeadlineEnvironmentVariableOverridesTheConfig)
{
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "120", 1);
    // The variable's 120 wins over the config's 5000. A value that does not parse, "soon", is
    // ignored and the config's 5000 holds. With neither set, 0 falls back to 30000.
    EXPECT_EQ(makeClient(5000)->GetDeadline(), std::chrono::milliseconds(120));
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "soon", 1);
    EXPECT_EQ(makeClient(5000)->GetDeadline(), std::chrono::milliseconds(5000));
    ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
    EXPECT_EQ(makeClient(0)->GetDeadline(), std::chrono::milliseconds(30000));
}

TEST_F(DawSim, TheAddressEnvironmentVariableOverridesTheConfig)
{
    EXPECT_EQ(PTSLC_CPP::CppPTSLClient(PTSLC_CPP::ClientConfig{}).GetAddress(), "127.0.0.1:31416");
    sim->exportAddress();
    PTSLC_CPP::ClientConfig config;
    config.address = "127.0.0.1:1";
    PTSLC_CPP::CppPTSLClient fromEnv(config);
    ::unsetenv("TANDREL_PTSL_ADDRESS");
    ::unsetenv("TANDREL_DAWSIM_CONTROL");
    EXPECT_EQ(fromEnv.GetAddress(), sim->address());
    EXPECT_EQ(fromEnv.SendRequest({CommandId::HostReadyCheck, "{}"}, {}).get().GetStatus(),
              CommandStatusType::Completed);
}

TEST_F(DawSim, TheCompletionCallbackSeesTheResponseBeforeTheFuture)
{
    std::string seen;
    // The callback writes through a reference. By the time get returns, seen must already hold the
    // same body, and it must not be empty.
    auto future = client->SendRequest({CommandId::HostReadyCheck, "{}"},
                                      [&](const CppPTSLResponse& r) { seen = r.GetResponseBodyJson(); });
    const auto response = future.get();
    EXPECT_EQ(seen, response.GetResponseBodyJson());
    EXPECT_FALSE(seen.empty());
}

TEST_F(DawSim, LaunchAnswersAsToldAndMakesTheHostReady)
{
    sim->setHostReady(false);
    sim->setLaunchResult(false);
    // A failed launch leaves the host not ready. launch_count counts both attempts, the failed one
    // included.
    EXPECT_FALSE(client->LaunchProTools());
    EXPECT_EQ(state()["host"]["host_ready"], false);
    sim->setLaunchResult(true);
    EXPECT_TRUE(client->LaunchProTools());
    EXPECT_EQ(state()["host"]["host_ready"], true);
    EXPECT_EQ(state()["host"]["launch_count"], 2);
}

TEST_F(DawSim, AStoppedSimulatorRefusesControlCalls)
{
    sim->stop();
    EXPECT_FALSE(sim->running());
    // Once the simulator has stopped, control calls throw instead of returning empty data.
    EXPECT_THROW(sim->requestLog(), std::runtime_error);
    EXPECT_FALSE(client->LaunchProTools());
}

TEST_F(DawSim, AnAnswerStillDelayedWhenTheSimulatorStopsIsNotGivenAsASuccess)
{
    sim->inject(42, {{.status = 3, .body = R"({"session_name":"Song"})", .delayMs = 60000}});
    // The call runs on its own thread because the injected answer is held for 60 s.
    auto pending = std::async(std::launch::async, [this] { return call(CommandId::GetSessionName, ""); });
    // Waiting for the request to arrive makes sure the stop happens while the answer is held, not
    // before the request was sent.
    ASSERT_TRUE(waitUntil([this] { return state()["request_count"] == 1; }));
    sim->stop();
    const auto response = pending.get();
    EXPECT_EQ(response.GetStatus(), CommandStatusType::NoResponseReceived);
    // The injected Completed body must not leak out as though the call had succeeded.
    EXPECT_EQ(response.GetResponseBodyJson(), "");
}

// Values dawsim.load must refuse with a reason, leaving the model as it was and the simulator
// serving on.
TEST_F(DawSim, TheLoaderRefusesNumbersOutOfRangeAndValuesOfTheWrongType)
{
    // The one track Keep gives a baseline, so each refused load can be checked to leave the model
    // exactly as it was.
    load({{"tracks", {{{"name", "Keep"}}}}});
    struct Case {
        std::string content;
        std::string reason;
    };
    // Reading the cases in order: 9223372036854775807 parses but lies out of range, and one more
    // is too large for a signed integer. A value beyond unsigned 64 bits arrives as a float, so it
    // is "not an integer". A start of 16588800000 leaves no room before the default end, so the
    // end must lie after start.
    const std::vector<Case> cases{
        {R"({"clips":[{"name":"c","start":9223372036854775807}]})", "clip 1: start must lie between 0 and"},
        {R"({"clips":[{"name":"c","start":9223372036854775808}]})", "clip 1: start is too large"},
        {R"({"clips":[{"name":"c","end":18446744073709551615}]})", "clip 1: end is too large"},
        {R"({"clips":[{"name":"c","start":99999999999999999999999}]})", "clip 1: start must be an integer"},
        {R"({"clips":[{"name":"c","start":0,"end":9223372036854775807}]})", "clip 1: end must lie between 0 and"},
        {R"({"clips":[{"name":"c","start":-1}]})", "clip 1: start must lie between 0 and"},
        {R"({"clips":[{"name":"c","start":-9223372036854775808}]})", "clip 1: start must lie between 0 and"},
        {R"({"clips":[{"name":"c","start":1e300}]})", "clip 1: start must be an integer"},
        {R"({"clips":[{"name":"c","start":1.5}]})", "clip 1: start must be an integer"},
        {R"({"clips":[{"name":"c","start":"10"}]})", "clip 1: start must be an integer"},
        {R"({"clips":[{"name":"c","start":100,"end":100}]})", "clip 1: end must lie after start"},
        {R"({"clips":[{"name":"c","start":16588800000}]})", "clip 1: end must lie after start"},
        {R"({"clips":[{"name":"a"},{"name":7}]})", "clip 2: name must be a text"},
        {R"({"clips":[{"name":"a","track":"Nope"}]})", "clip 1: Track not found: Nope"},
        {R"({"clips":[3]})", "clip 1: not an object"},
        {R"({"tracks":[{"name":"New"},{"name":"Bad","muted":1}]})", "track 2: muted must be a boolean"},
        {R"({"tracks":[{"type":"TT_Audio"}]})", "track 1: name is required"},
        {R"({"tracks":[{"name":"In","folder":"Nowhere"}]})", "folder of In:"},
        {R"({"tracks":{"name":"x"}})", "tracks must be a list"},
        {R"([1,2])", "dawsim.load takes a JSON object"},
        {R"({"tracks":)", "dawsim.load takes a JSON object"},
    };
    // A load whose first track is fine but whose second is bad must not add the first (New):
    // refusal is all or nothing.
    for (const auto& c : cases) {
        const ScriptAnswer answer = sim->runScript("dawsim.load", {c.content});
        EXPECT_EQ(answer.exitCode, 1) << c.content;
        EXPECT_NE(answer.stderrText.find(c.reason), std::string::npos) << c.content << " → " << answer.stderrText;
        EXPECT_EQ(trackNames(), std::vector<std::string>{"Keep"}) << c.content;
        EXPECT_EQ(state()["tracks"]["clip_count"], 0) << c.content;
    }
    // After all these refusals, the simulator still answers commands.
    EXPECT_EQ(call(CommandId::HostReadyCheck, "{}").GetStatus(), CommandStatusType::Completed);

    // The far end of the range still loads, and an end left out stays inside it.
    load({{"clips", {{{"name", "Last"}, {"start", 16588799999}}, {{"name", "Whole"}, {"start", 0}, {"end", 16588800000}}}}});
    // Last has no end and gets 16588800000, the same value Whole gives explicitly.
    const Json clips = state()["tracks"]["clips"];
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["end"], 16588800000);
    EXPECT_EQ(clips[1]["end"], 16588800000);
}

// The scripts find a track by the name its strip shows, exactly: a name that begins another
// track's name, or differs in case, is another track.
TEST_F(DawSim, ScriptsTellATrackFromOneWhoseNameItBegins)
{
    // Each name is a prefix, an extension or a case variant of Vocal, so any loose match would
    // touch the wrong track.
    load({{"tracks",
           {{{"name", "Vocal - Lead"}},
            {{"name", "Vocal -"}},
            {{"name", "Vocal"}},
            {{"name", "Vocal - Lead - Double"}},
            {{"name", "vocal"}}}}});
    // field names the key in the track's state that the script should change; value is what it
    // should then hold.
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string field;
        Json value;
    };
    const std::vector<Case> cases{
        {"SetTrackRecordingProTools", {"Vocal", "Audio", "true"}, "record_enabled", true},
        {"SetAbsoluteVolume", {"Vocal", "Audio", "-6.0"}, "volume", -6.0},
        {"SetAbsolutePan", {"Vocal", "Audio", "-30"}, "pan", Json::array({-30})},
        {"SetInputForTrackProTools", {"Vocal", "In 3", "", ""}, "input", "In 3"},
        {"SetOutputForTrackProTools", {"Vocal", "Bus 5-6"}, "output", "Bus 5-6"},
        {"CreatePlaylist", {"Vocal", "Take 2"}, "playlist", "Take 2"},
    };
    for (const auto& c : cases) {
        // The other tracks are snapshotted before each script, so any change to them shows up as
        // inequality after the script runs.
        std::vector<Json> others;
        for (const char* other : {"Vocal - Lead", "Vocal -", "vocal"})
            others.push_back(trackNamed(other));
        const ScriptAnswer answer = sim->runScript(c.script, c.args);
        ASSERT_EQ(answer.exitCode, 0) << c.script << ": " << answer.stderrText;
        EXPECT_EQ(trackNamed("Vocal")[c.field], c.value) << c.script;
        EXPECT_EQ((std::vector<Json>{trackNamed("Vocal - Lead"), trackNamed("Vocal -"), trackNamed("vocal")}), others)
            << c.script;
    }

    // Every near miss (case, a trailing space, a partial name) is refused with exactly "Track not
    // found: " plus the name and a newline.
    for (const std::string name : {"VOCAL", "Vocal - ", "Vocal - -", "Lead", "Vocal - Lead - "}) {
        const ScriptAnswer answer = sim->runScript("SetOutputForTrackProTools", {name, "Out 3-4"});
        EXPECT_EQ(answer.exitCode, 1) << name;
        EXPECT_EQ(answer.stderrText, "Track not found: " + name + "\n") << name;
    }

    // Removing Vocal leaves the tracks whose names begin with it, and the remaining order is kept.
    ASSERT_EQ(sim->runScript("RemoveSelectedTrack", {"Vocal"}).exitCode, 0);
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Vocal - Lead", "Vocal -", "Vocal - Lead - Double", "vocal"}));
    ASSERT_EQ(sim->runScript("RemoveSelectedTrack", {"Vocal - Lead"}).exitCode, 0);
    ASSERT_EQ(sim->runScript("RemoveSelectedTrack", {"Vocal -"}).exitCode, 0);
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Vocal - Lead - Double", "vocal"}));
    // Once Vocal is gone, a second removal finds nothing, and the list is unchanged.
    EXPECT_EQ(sim->runScript("RemoveSelectedTrack", {"Vocal"}).stderrText, "Track not found: Vocal\n");
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Vocal - Lead - Double", "vocal"}));
}

// Pro Tools may ask late before deleting: the script waits for the question within its bound,
// and reports a track that is still there as a failure.
TEST_F(DawSim, DeletingWaitsForALateQuestionAndFailsWhenItNeverComes)
{
    load({{"tracks", {{{"name", "Bass"}}, {{"name", "Drums"}}, {{"name", "Keys"}}}}});

    // The delete question arrives 800 ms late. The fourth field of ScriptAnswer, the delay, shows
    // the script waited for it.
    ASSERT_EQ(sim->runScript("dawsim.deleteDialog", {"800"}).exitCode, 0);
    EXPECT_EQ(sim->runScript("RemoveSelectedTrack", {"Bass"}), (ScriptAnswer{0, "", "", 800}));
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Drums", "Keys"}));

    ASSERT_EQ(sim->runScript("dawsim.deleteDialog", {"never"}).exitCode, 0);
    // With no question ever coming, the script waits its 5000 ms bound, then reports the track
    // still present and leaves it in place.
    EXPECT_EQ(sim->runScript("RemoveSelectedTrack", {"Drums"}),
              (ScriptAnswer{1, "", "Track still present after delete: Drums\n", 5000}));
    EXPECT_EQ(trackNames(), (std::vector<std::string>{"Drums", "Keys"}));

    // Negative values, values above 60000, text, empty and fractional delays are all refused.
    for (const std::string bad : {"-1", "60001", "soon", "", "1.5"})
        EXPECT_EQ(sim->runScript("dawsim.deleteDialog", {bad}).exitCode, 1) << bad;

    sim->reset();
    load({{"tracks", {{{"name", "Keys"}}}}});
    // After reset, deletion is immediate again, with a delay of 0.
    EXPECT_EQ(sim->runScript("RemoveSelectedTrack", {"Keys"}), (ScriptAnswer{0, "", "", 0}));
}

TEST_F(DawSim, ScriptsNobodyKnowsFailAsUnknown)
{
    const ScriptAnswer answer = sim->runScript("GetEngine.applescript", {});
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_EQ(answer.stdoutText, "");
    EXPECT_EQ(answer.stderrText, "unknown script: GetEngine.applescript\n");
}

TEST_F(DawSim, InjectedScriptAnswersGoFirstAndRunsAreLogged)
{
    // Injected answers are used in order. The third run finds none left and exits 1.
    sim->injectScript("GetTempo.applescript", {{0, "120.5\n", "", 0}, {2, "", "boom", 0}});
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {}), (ScriptAnswer{0, "120.5\n", "", 0}));
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {"x"}), (ScriptAnswer{2, "", "boom", 0}));
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {}).exitCode, 1);

    // Every run is logged with its arguments, whether an injected answer or the simulator's own
    // handling served it.
    const std::vector<LoggedScript> expected{{"GetTempo.applescript", {}},
                                             {"GetTempo.applescript", {"x"}},
                                             {"GetTempo.applescript", {}}};
    EXPECT_EQ(sim->scriptLog(), expected);
}

// The osascript stand-in, run as the command runner runs it.
class FakeOsascript : public DawSim {
protected:
    // exitCode starts at -1, so a run that never finished cannot pass for exit 0.
    struct Run {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    void start(QProcess& process, const QStringList& arguments)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TANDREL_DAWSIM_CONTROL", QString::fromStdString(sim->address()));
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(binDir() + "/fakebin/osascript"), arguments);
    }

    // Output is read only after the process ends or the 10 s wait runs out.
    Run run(const QStringList& arguments)
    {
        QProcess process;
        start(process, arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
};

const QString kScript = "-- tandrel-script: SetAbsoluteVolume.applescript\n"
                        "on run argv\n"
                        "  return item 1 of argv\n"
                        "end run\n";

TEST_F(FakeOsascript, HandsTheScriptNameAndArgumentsToTheSimulator)
{
    sim->injectScript("SetAbsoluteVolume.applescript", {{0, "done\n", "", 0}});
    // Arguments after "--" reach the simulator as given, the trailing empty one included.
    const Run result = run({"-e", kScript, "--", "Vox 1", "audio", "-3.5", ""});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "done\n");
    EXPECT_EQ(result.err, "");
    const std::vector<LoggedScript> expected{
        {"SetAbsoluteVolume.applescript", {"Vox 1", "audio", "-3.5", ""}}};
    EXPECT_EQ(sim->scriptLog(), expected);
}

TEST_F(FakeOsascript, ExitsWithTheSimulatorsCodeAndErrorText)
{
    // Exit code, standard output and standard error pass through unchanged, with no newline added.
    sim->injectScript("SetAbsoluteVolume.applescript", {{3, "partial", "no such track", 0}});
    const Run result = run({"-e", kScript, "--", "Nope"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "partial");
    EXPECT_EQ(result.err, "no such track");
}

TEST_F(FakeOsascript, RunsAScriptFileWithItsArguments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("GetEngine.applescript");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The marker is still read with extra spaces around it and a CRLF line end, and the arguments
    // follow the file path.
    file.write("  -- tandrel-script:   GetEngine.applescript  \r\ntell application \"Pro Tools\"\n");
    file.close();
    sim->injectScript("GetEngine.applescript", {{0, "CoreAudio\n", "", 0}});

    const Run result = run({path, "a"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "CoreAudio\n");
    EXPECT_EQ(sim->scriptLog().at(0), (LoggedScript{"GetEngine.applescript", {"a"}}));
}

TEST_F(FakeOsascript, AScriptWithoutMarkerFailsWithoutAskingTheSimulator)
{
    const Run result = run({"-e", "return 1", "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("tandrel-script"), std::string::npos) << result.err;
    EXPECT_TRUE(sim->scriptLog().empty());
}

TEST_F(FakeOsascript, AnUnknownScriptFailsWithTheSimulatorsText)
{
    // No answer is injected, so the simulator's own unknown-script text comes back.
    const Run result = run({"-e", kScript, "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "unknown script: SetAbsoluteVolume.applescript\n");
}

TEST_F(FakeOsascript, AScriptAnswerStillDelayedWhenTheSimulatorStopsIsAFailure)
{
    sim->injectScript("SetAbsoluteVolume.applescript", {{0, "done\n", "", 60000}});
    QProcess process;
    start(process, {"-e", kScript, "--", "Vox 1"});
    // Waiting for script_count makes sure the stop lands while the answer is still held.
    ASSERT_TRUE(waitUntil([this] { return state()["script_count"] == 1; }));
    sim->stop();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

TEST_F(FakeOsascript, AGoneSimulatorIsAFailureNotAHang)
{
    sim->stop();
    const Run result = run({"-e", kScript, "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("did not run SetAbsoluteVolume.applescript"), std::string::npos)
        << result.err;
}

} // namespace
} // namespace tandrel::test
